#include "lumbra/entries/entry_decoding.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "edit/claimed_work.h"
#include "lumbra/manager.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;

// Stored bytes read ahead of the entry being handed over; past this the reader waits, unless
// nothing is in flight (one large entry always goes).
constexpr uint64_t kStoredBytesInFlight = 64u << 20;

// The buffers one entry goes through: its stored bytes, its decoded bytes where they are not
// decoded in place, and the scratch of the step after decoding.
struct EntryBuffers {
    archive::ByteBuffer stored;
    archive::ByteBuffer decoded;
    archive::ByteBuffer scratch;
};

// The bytes of entries that decoding holds, kept within a limit: each entry is charged from
// the time its buffers are lent until they are handed back, by the sizes its record gives and
// the scratch the step after decoding asks for (or the larger spares that serve them), and
// spare buffers by their capacity. Spares are buffers handed back once their entry is dealt
// with, so that the next entries' bytes land in memory the process has touched already instead
// of fresh pages. Used on the caller's thread only.
class EntryMemory {
public:
    EntryMemory(uint64_t limit, size_t keptSpares, const AfterDecoding& afterDecoding)
        : limit_(limit), keptSpares_(keptSpares), afterDecoding_(afterDecoding) {}

    struct Lent {
        EntryBuffers buffers;  // each as large as it happens to be
        uint64_t charge;       // what giveBack() takes off again
    };

    // Buffers for the entry and its charge. Spares serve where the charge stays within the
    // limit with them; otherwise spares are dropped until fresh buffers fit, and nullopt if
    // they still do not, unless the entry is to be decoded alone.
    std::optional<Lent> lend(const ArchiveEntry& entry, bool alone) {
        const bool decodedApart = !decodesInPlace(entry) || afterDecoding_.keepsStoredBytes;
        const uint64_t storedSize = entry.storedSize;
        const uint64_t decodedSize = decodedApart ? entry.decodedSize : 0;
        const uint64_t scratchSize = afterDecoding_.scratchSize ? afterDecoding_.scratchSize(entry) : 0;
        Lent lent{{takeSpare(storedSize), takeSpare(decodedSize), takeSpare(scratchSize)}, 0};
        lent.charge = std::max<uint64_t>(lent.buffers.stored.capacity(), storedSize) +
                      std::max<uint64_t>(lent.buffers.decoded.capacity(), decodedSize) +
                      std::max<uint64_t>(lent.buffers.scratch.capacity(), scratchSize);
        if (held() + lent.charge <= limit_) return charged(std::move(lent));
        lent = {{}, storedSize + decodedSize + scratchSize};
        while (held() + lent.charge > limit_ && !spares_.empty()) dropLargestSpare();
        if (held() + lent.charge > limit_ && !alone) return std::nullopt;
        return charged(std::move(lent));
    }

    // An entry is dealt with: its charge ends, and its buffers are kept as spares while that
    // stays within the limit.
    void giveBack(uint64_t charge, DecodedEntry&& decoded, archive::ByteBuffer&& scratch) {
        charged_ -= charge;
        keepAsSpare(std::move(decoded.bytes));
        keepAsSpare(std::move(decoded.stored));
        keepAsSpare(std::move(scratch));
    }

    uint64_t peak() const { return peak_; }

private:
    uint64_t held() const { return charged_ + spareBytes_; }

    Lent charged(Lent lent) {
        charged_ += lent.charge;
        peak_ = std::max(peak_, held());
        return lent;
    }

    // The smallest spare that holds size bytes, else the largest, taken out of the spares: a
    // large entry then grows the buffer that needs the least new memory, and small ones leave
    // the large buffers be. None for no bytes.
    archive::ByteBuffer takeSpare(uint64_t size) {
        if (size == 0 || spares_.empty()) return {};
        const auto servesBetter = [size](const archive::ByteBuffer& a, const archive::ByteBuffer& b) {
            const bool aFits = a.capacity() >= size;
            if (aFits != (b.capacity() >= size)) return aFits;
            return aFits ? a.capacity() < b.capacity() : a.capacity() > b.capacity();
        };
        const auto best = std::ranges::min_element(spares_, servesBetter);
        archive::ByteBuffer spare = std::move(*best);
        spares_.erase(best);
        spareBytes_ -= spare.capacity();
        return spare;
    }

    void keepAsSpare(archive::ByteBuffer&& buffer) {
        const uint64_t capacity = buffer.capacity();
        if (capacity == 0 || spares_.size() >= keptSpares_ || held() + capacity > limit_) return;
        spares_.push_back(std::move(buffer));
        spareBytes_ += capacity;
        peak_ = std::max(peak_, held());
    }

    void dropLargestSpare() {
        const auto largest = std::ranges::max_element(spares_, {}, &archive::ByteBuffer::capacity);
        spareBytes_ -= largest->capacity();
        spares_.erase(largest);
    }

    const uint64_t limit_;
    const size_t keptSpares_;
    const AfterDecoding& afterDecoding_;
    std::vector<archive::ByteBuffer> spares_;
    uint64_t spareBytes_ = 0;
    uint64_t charged_ = 0;
    uint64_t peak_ = 0;
};

// Memory that runs out for one entry's stored bytes is that entry's fault, and the others go
// on, unless the stored bytes are to be kept: then they are what the caller needs.
DecodedEntry readAndDecode(archive::ByteSource& source, const ArchiveEntry& entry, EntryBuffers& buffers,
                           bool keepStoredBytes, const DecodeProgress& progress) {
    try {
        archive::readStoredBytes(source, entry, buffers.stored);
    } catch (const archive::EntryMemoryError& error) {
        if (keepStoredBytes) throw;
        return {{}, error.what(), {}};
    }
    if (decodesInPlace(entry) && !keepStoredBytes) return decodeEntry(entry, std::move(buffers.stored), progress);
    DecodedEntry decoded = decodeEntry(entry, buffers.stored, std::move(buffers.decoded), progress);
    decoded.stored = std::move(buffers.stored);
    return decoded;
}

// The decode of one entry and the step after it, on whichever thread runs them; the scratch
// stays in buffers.
DecodedEntry decodeAndStep(archive::ByteSource& source, const ArchiveEntry& entry, EntryBuffers& buffers,
                           const AfterDecoding& afterDecoding, const DecodeProgress& progress = {}) {
    DecodedEntry decoded = readAndDecode(source, entry, buffers, afterDecoding.keepsStoredBytes, progress);
    if (afterDecoding.step) afterDecoding.step(entry, decoded, buffers.scratch);
    return decoded;
}

// Reads and decodes the entries it is given on a few threads; the caller takes the results back
// in the order it gave them. The caller's thread is one of them: while the oldest entry is not
// decoded it decodes the next waiting one itself, so that no more threads run than were asked
// for and the caller is not woken for every entry. Reads of the source may run at once; the
// callbacks but the step after decoding run on the caller's thread only. Destruction waits for the
// decodes under way.
class DecodingPool {
public:
    // A thread that cannot be started leaves the work to those that did, the caller's among
    // them.
    DecodingPool(unsigned threads, archive::ByteSource& source, const AfterDecoding& afterDecoding,
                 const DecodingResources& resources)
        : source_(source), afterDecoding_(afterDecoding) {
        workers_.reserve(threads - 1);  // so that a started thread is never dropped
        try {
            for (unsigned i = 1; i < threads; ++i) workers_.push_back(resources.startThread([this] { work(); }));
        } catch (const std::system_error&) {
        }
        maxJobs_ = 2 * this->threads();
    }

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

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

    // Whether the read-ahead allows another entry before the oldest is taken back.
    bool hasRoom() const {
        return jobs_.empty() || (jobs_.size() < maxJobs_ && storedInFlight_ < kStoredBytesInFlight);
    }
    bool empty() const { return jobs_.empty(); }

    // lent: the entry's buffers and its charge, handed back with it.
    void give(const ArchiveEntry& entry, EntryMemory::Lent lent) {
        auto job = std::make_unique<Job>(Job{&entry, std::move(lent.buffers), lent.charge, {}, false, nullptr});
        storedInFlight_ += entry.storedSize;
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(job.get());
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    struct Taken {
        const ArchiveEntry* entry;
        DecodedEntry decoded;
        archive::ByteBuffer scratch;
        uint64_t charge;
    };

    // The oldest entry given, once it is decoded; throws what reading or decoding it threw.
    Taken takeOldest() {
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
        return {job->entry, std::move(job->decoded), std::move(job->buffers.scratch), job->charge};
    }

private:
    struct Job {
        const ArchiveEntry* entry;
        EntryBuffers buffers;  // what is left of them once done: the scratch
        uint64_t charge;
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
            decoded = decodeAndStep(source_, *job->entry, job->buffers, afterDecoding_);
        } catch (...) {
            failure = std::current_exception();  // the caller's thread throws it
        }
        lock.lock();
        job->decoded = std::move(decoded);
        job->failure = failure;
        job->buffers.stored = {};
        job->buffers.decoded = {};
        job->done = true;
        if (job == jobs_.front().get()) decoded_.notify_one();
    }

    archive::ByteSource& source_;
    const AfterDecoding& afterDecoding_;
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

int decodeEntries(OpenedArchive& archive,
                  const std::function<bool(const ArchiveEntry&)>& wanted,
                  const DecodedEntryStep& onDecoded, ProgressBar& progress,
                  const DecodingOptions& options) {
    std::vector<const ArchiveEntry*> chosen;
    uint64_t total = 0;
    for (const auto& entry : archive.index.entries) {
        if (!entry.dataSound || !wanted(entry)) continue;
        chosen.push_back(&entry);
        total += entry.storedSize;
    }
    progress.start(options.progressLabel + " " + archive.name, total);
    uint64_t done = 0;

    DecodingResources defaults;
    DecodingResources& used = options.resources ? *options.resources : defaults;
    const AfterDecoding& afterDecoding = options.afterDecoding;
    const unsigned wantedThreads =
        static_cast<unsigned>(std::min<size_t>(edit::threadsFor(options.threads), chosen.size()));
    // Up to three buffers for each entry in flight, and one more.
    EntryMemory memory(used.memoryLimit, 3 * size_t{wantedThreads} + 1, afterDecoding);
    int stoppedBy = 0;
    // False, without handing the entry over, once a stop signal has come.
    const auto handOver = [&](const ArchiveEntry& entry, DecodedEntry& decoded, archive::ByteBuffer& scratch,
                              uint64_t charge) {
        done += entry.storedSize;
        progress.update(done);
        if (options.stopSignal) stoppedBy = options.stopSignal();
        if (stoppedBy != 0) return false;
        onDecoded(entry, decoded);
        memory.giveBack(charge, std::move(decoded), std::move(scratch));
        return true;
    };
    const auto finish = [&](unsigned threadsUsed) {
        used.peakMemory = memory.peak();
        used.threadsUsed = threadsUsed;
    };

    if (wantedThreads <= 1) {
        for (const ArchiveEntry* entry : chosen) {
            EntryMemory::Lent lent = *memory.lend(*entry, true);
            DecodedEntry decoded = decodeAndStep(archive.source, *entry, lent.buffers, afterDecoding,
                                                 [&](uint64_t position) { progress.update(done + position); });
            if (!handOver(*entry, decoded, lent.buffers.scratch, lent.charge)) return stoppedBy;
        }
        finish(1);
        return 0;
    }

    // Returning destroys the pool, which waits for the decodes under way.
    DecodingPool pool(wantedThreads, archive.source, afterDecoding, used);
    const auto handOverOldest = [&] {
        auto taken = pool.takeOldest();
        return handOver(*taken.entry, taken.decoded, taken.scratch, taken.charge);
    };
    for (const ArchiveEntry* entry : chosen) {
        for (;;) {
            const bool alone = pool.empty();
            if (pool.hasRoom()) {
                if (auto lent = memory.lend(*entry, alone)) {
                    pool.give(*entry, std::move(*lent));
                    break;
                }
            }
            if (!handOverOldest()) return stoppedBy;
        }
    }
    while (!pool.empty()) {
        if (!handOverOldest()) return stoppedBy;
    }
    finish(pool.threads());
    return 0;
}

bool decodableByPlugins(const ArchiveEntry& entry) {
    return LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, entry.encodeType) != 0;
}

void findDecodingFaults(OpenedArchive& archive, std::ostream& err, unsigned threads) {
    ProgressBar progress(err, ProgressBar::wanted(archive.source.size()));
    decodeEntries(
        archive, decodableByPlugins,
        [&](const ArchiveEntry& entry, DecodedEntry& decoded) {
            if (!decoded.ok()) addEntryFault(archive, entry, decoded.fault);
        },
        progress, {.threads = threads});
}

}  // namespace lumbra::cli
