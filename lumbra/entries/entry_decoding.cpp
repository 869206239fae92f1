#include "lumbra/entries/entry_decoding.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lumbra/manager.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;

// Stored bytes read ahead of the entry being handed over; past this the reader waits, unless
// nothing is in flight (one large entry always goes).
constexpr uint64_t kStoredBytesInFlight = 64u << 20;

// Buffers handed back once their entry is dealt with, so that the next entries' bytes land in
// memory the process has touched already instead of fresh pages.
class SpareBuffers {
public:
    explicit SpareBuffers(size_t kept) : kept_(kept) {}

    // The smallest buffer that holds size bytes, else the largest: a large entry then grows
    // the buffer that needs the least new memory, and small ones leave the large buffers be.
    archive::ByteBuffer take(size_t size) {
        if (buffers_.empty()) return {};
        const auto servesBetter = [size](const archive::ByteBuffer& a, const archive::ByteBuffer& b) {
            const bool aFits = a.capacity() >= size;
            if (aFits != (b.capacity() >= size)) return aFits;
            return aFits ? a.capacity() < b.capacity() : a.capacity() > b.capacity();
        };
        const auto chosen = std::ranges::min_element(buffers_, servesBetter);
        archive::ByteBuffer buffer = std::move(*chosen);
        buffers_.erase(chosen);
        return buffer;
    }
    void giveBack(archive::ByteBuffer&& buffer) {
        if (buffers_.size() < kept_ && buffer.capacity() > 0) buffers_.push_back(std::move(buffer));
    }

private:
    size_t kept_;
    std::vector<archive::ByteBuffer> buffers_;
};

// Memory that runs out for one entry's stored bytes is that entry's fault; the others go on.
DecodedEntry readAndDecode(archive::ByteSource& source, const ArchiveEntry& entry,
                           archive::ByteBuffer buffer, const DecodeProgress& progress = {}) {
    try {
        archive::readStoredBytes(source, entry, buffer);
    } catch (const archive::EntryMemoryError& error) {
        return {{}, error.what()};
    }
    return decodeEntry(entry, std::move(buffer), progress);
}

unsigned threadsFor(unsigned wanted) {
    if (wanted != 0) return wanted;
    return std::max(1u, std::thread::hardware_concurrency());
}

// Reads and decodes the entries it is given on a few threads; the caller takes the results back
// in the order it gave them. The caller's thread is one of them: while the oldest entry is not
// decoded it decodes the next waiting one itself, so that no more threads run than were asked
// for and the caller is not woken for every entry. Reads of the source may run at once; the
// callbacks but afterDecoding run on the caller's thread only. Destruction waits for the
// decodes under way.
class DecodingPool {
public:
    DecodingPool(unsigned threads, archive::ByteSource& source, const DecodedEntryStep& afterDecoding)
        : source_(source), afterDecoding_(afterDecoding) {
        for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
        maxJobs_ = 2 * threads;
    }

    ~DecodingPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& worker : workers_) worker.join();
    }

    DecodingPool(const DecodingPool&) = delete;
    DecodingPool& operator=(const DecodingPool&) = delete;

    // Whether another entry may be given before the oldest is taken back.
    bool hasRoom() const {
        return jobs_.empty() || (jobs_.size() < maxJobs_ && storedInFlight_ < kStoredBytesInFlight);
    }
    bool empty() const { return jobs_.empty(); }

    // buffer: where the stored bytes go, as large as it happens to be.
    void give(const ArchiveEntry& entry, archive::ByteBuffer buffer) {
        auto job = std::make_unique<Job>(Job{&entry, std::move(buffer), {}, false, nullptr});
        storedInFlight_ += entry.storedSize;
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(job.get());
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // The oldest entry given, once it is decoded; throws what reading or decoding it threw.
    std::pair<const ArchiveEntry*, DecodedEntry> takeOldest() {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            while (!jobs_.front()->done) {
                if (waiting_.empty()) {
                    decoded_.wait(lock);
                } else {
                    runNext(lock);
                }
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        storedInFlight_ -= job->entry->storedSize;
        if (job->failure) std::rethrow_exception(job->failure);
        return {job->entry, std::move(job->decoded)};
    }

private:
    struct Job {
        const ArchiveEntry* entry;
        archive::ByteBuffer stored;
        DecodedEntry decoded;
        bool done;
        std::exception_ptr failure;
    };

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            runNext(lock);
        }
    }

    // Starts the oldest waiting job, runs it unlocked and marks it done.
    void runNext(std::unique_lock<std::mutex>& lock) {
        Job* job = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        DecodedEntry decoded;
        std::exception_ptr failure;
        try {
            decoded = readAndDecode(source_, *job->entry, std::move(job->stored));
            if (afterDecoding_) afterDecoding_(*job->entry, decoded);
        } catch (...) {
            failure = std::current_exception();  // the caller's thread throws it
        }
        lock.lock();
        job->decoded = std::move(decoded);
        job->failure = failure;
        job->stored = {};
        job->done = true;
        if (job == jobs_.front().get()) decoded_.notify_one();
    }

    archive::ByteSource& source_;
    const DecodedEntryStep& afterDecoding_;
    std::mutex mutex_;
    std::condition_variable wake_;     // a job waits, or the pool stops
    std::condition_variable decoded_;  // the oldest job is done
    std::deque<std::unique_ptr<Job>> jobs_;  // every job given and not taken, oldest first
    std::deque<Job*> waiting_;               // the jobs no worker has started
    bool stopping_ = false;
    size_t maxJobs_ = 0;
    uint64_t storedInFlight_ = 0;  // the caller's count only
    std::vector<std::thread> workers_;
};

}  // namespace

void decodeEntries(OpenedArchive& archive,
                   const std::function<bool(const ArchiveEntry&)>& wanted,
                   const DecodedEntryStep& onDecoded, ProgressBar& progress, unsigned threads,
                   const DecodedEntryStep& afterDecoding) {
    std::vector<const ArchiveEntry*> chosen;
    uint64_t total = 0;
    for (const auto& entry : archive.index.entries) {
        if (!entry.dataSound || !wanted(entry)) continue;
        chosen.push_back(&entry);
        total += entry.storedSize;
    }
    progress.start("decoding " + archive.name, total);
    uint64_t done = 0;

    const unsigned poolThreads = static_cast<unsigned>(std::min<size_t>(threadsFor(threads), chosen.size()));
    SpareBuffers spares(2 * poolThreads + 1);
    const auto handOver = [&](const ArchiveEntry& entry, DecodedEntry& decoded) {
        done += entry.storedSize;
        progress.update(done);
        onDecoded(entry, decoded);
        spares.giveBack(std::move(decoded.bytes));
    };

    if (poolThreads <= 1) {
        for (const ArchiveEntry* entry : chosen) {
            DecodedEntry decoded =
                readAndDecode(archive.source, *entry, spares.take(entry->storedSize),
                              [&](uint64_t position) { progress.update(done + position); });
            if (afterDecoding) afterDecoding(*entry, decoded);
            handOver(*entry, decoded);
        }
        return;
    }

    DecodingPool pool(poolThreads, archive.source, afterDecoding);
    const auto handOverOldest = [&] {
        auto [entry, decoded] = pool.takeOldest();
        handOver(*entry, decoded);
    };
    for (const ArchiveEntry* entry : chosen) {
        while (!pool.hasRoom()) handOverOldest();
        pool.give(*entry, spares.take(entry->storedSize));
    }
    while (!pool.empty()) handOverOldest();
}

bool decodableByPlugins(const ArchiveEntry& entry) {
    return LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, entry.encodeType) != 0;
}

void findDecodingFaults(OpenedArchive& archive, std::ostream& err) {
    ProgressBar progress(err, ProgressBar::wanted(archive.source.size()));
    decodeEntries(
        archive, decodableByPlugins,
        [&](const ArchiveEntry& entry, DecodedEntry& decoded) {
            if (!decoded.ok()) addEntryFault(archive, entry, decoded.fault);
        },
        progress);
}

}  // namespace lumbra::cli
