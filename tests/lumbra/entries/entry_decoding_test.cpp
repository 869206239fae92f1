// Decoding on many threads: what limits it (threads the system gives, memory) changes how, never
// what, is handed over.
#include "lumbra/entries/entry_decoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "lumbra/plugins/plugin_session.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::cli {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PackedEntry;

constexpr uint64_t kMiB = 1u << 20;

// size zero bytes as Quenza data of a few bytes per 64 KiB: a literal, then the longest matches
// of offset 1.
Bytes quenzaZeros(uint32_t size) {
    std::vector<Bytes> items{Bytes{0}};
    for (uint32_t left = size - 1; left > 0;) {
        uint32_t length = std::min<uint32_t>(left, 65535);
        if (left - length == 1) --length;  // a match is 2 bytes at least
        items.push_back(Bytes{0xF0, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)});
        left -= length;
    }
    Bytes data;
    for (size_t group = 0; group < items.size(); group += 32) {
        uint32_t flags = 0;
        for (size_t i = group; i < std::min(items.size(), group + 32); ++i) {
            if (i != 0) flags |= 0x80000000u >> (i - group);
        }
        for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<uint8_t>(flags >> shift));
        for (size_t i = group; i < std::min(items.size(), group + 32); ++i) {
            data.insert(data.end(), items[i].begin(), items[i].end());
        }
    }
    return data;
}

PackedEntry zerosEntry(const std::string& name, uint32_t size) {
    PackedEntry entry = test::storeEntry(name, "bin", quenzaZeros(size));
    entry.encodeType = 1;
    entry.decodedSize = size;
    return entry;
}

class EntryDecodingTest : public ::testing::Test {
protected:
    test::TempDir dir;

    void SetUp() override {
        fs::create_directory(dir / "plugins");
        fs::copy_file(test::builtPlugin("InvertEncode"), dir / "plugins/InvertEncode.dll");
#if defined(LUMBRA_TEST_HAVE_QUENZA)
        fs::copy_file(test::builtPlugin("QuenzaEncode"), dir / "plugins/QuenzaEncode.dll");
#endif
        plugins_.emplace((dir / "plugins").string());
    }

    OpenedArchive open(const std::vector<PackedEntry>& entries) {
        test::packArchive(dir / "a.pak", entries);
        std::ostringstream err;
        auto archive = openArchive((dir / "a.pak").string(), err);
        EXPECT_TRUE(archive.has_value()) << err.str();
        return std::move(*archive);
    }

    // Every entry as handed over: name, length, whether all its bytes are the expected ones.
    struct HandedOver {
        std::string name;
        size_t size;
        std::string fault;
        bool operator==(const HandedOver&) const = default;
    };
    std::vector<HandedOver> decodeAll(OpenedArchive& archive, unsigned threads, DecodingResources& resources) {
        std::vector<HandedOver> handed;
        std::ostringstream err;
        ProgressBar progress(err, false);
        decodeEntries(
            archive, [](const archive::ArchiveEntry&) { return true; },
            [&](const archive::ArchiveEntry& entry, DecodedEntry& decoded) {
                handed.push_back({std::string(entry.name()), decoded.bytes.size(), decoded.fault});
            },
            progress, {.threads = threads, .resources = &resources});
        return handed;
    }

private:
    std::optional<PluginSession> plugins_;
};

// A system out of threads must not end the program: the threads that started decode, the
// calling one at least, and hand over what one thread would.
TEST_F(EntryDecodingTest, DecodesWithTheThreadsThatCouldStart) {
    std::vector<PackedEntry> entries;
    for (int i = 0; i < 12; ++i) {
        entries.push_back(test::notEntry("e" + std::to_string(i), "bin", test::randomBytes(1000 + 97 * i, i)));
    }
    OpenedArchive archive = open(entries);
    DecodingResources oneThread;
    const auto expected = decodeAll(archive, 1, oneThread);
    ASSERT_EQ(expected.size(), 12u);
    for (const unsigned startable : {0u, 1u, 2u}) {
        DecodingResources resources;
        unsigned started = 0;
        resources.startThread = [&](std::function<void()> work) {
            if (started == startable) {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            ++started;
            return std::thread(std::move(work));
        };
        EXPECT_EQ(decodeAll(archive, 8, resources), expected) << startable << " threads could start";
        EXPECT_EQ(resources.threadsUsed, startable + 1);
    }
}

// A stop signal ends the run before the entry whose turn it is, on any number of threads: the
// entries before it are handed over, none after, and the signal is what the run gives back.
TEST_F(EntryDecodingTest, AStopSignalEndsTheRunBeforeTheEntryWhoseTurnItIs) {
    std::vector<PackedEntry> entries;
    for (int i = 0; i < 12; ++i) {
        entries.push_back(test::notEntry("e" + std::to_string(i), "bin", test::randomBytes(1000 + 97 * i, i)));
    }
    OpenedArchive archive = open(entries);
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<std::string> handed;
        int asked = 0;
        std::ostringstream err;
        ProgressBar progress(err, false);
        const int stoppedBy = decodeEntries(
            archive, [](const archive::ArchiveEntry&) { return true; },
            [&](const archive::ArchiveEntry& entry, DecodedEntry&) { handed.push_back(std::string(entry.name())); },
            progress, {.threads = threads, .stopSignal = [&] { return ++asked == 5 ? 15 : 0; }});
        EXPECT_EQ(stoppedBy, 15);
        EXPECT_EQ(handed, (std::vector<std::string>{"e0", "e1", "e2", "e3"}));
        EXPECT_EQ(asked, 5) << "asked again after the stop";
    }
}

// A step after decoding that keeps the stored bytes sees them beside the decoded ones, also
// for Not data, which otherwise decodes in place, and gets scratch of the size it asked for;
// onDecoded sees the same bytes.
TEST_F(EntryDecodingTest, TheStepAfterDecodingSeesTheStoredBytesAndItsScratch) {
    std::vector<PackedEntry> entries;
    std::vector<Bytes> contents;
    for (uint32_t i = 0; i < 12; ++i) {
        contents.push_back(test::randomBytes(i % 3 == 0 ? 200000 : 100 + 31 * i, i));
        entries.push_back(test::notEntry("e" + std::to_string(i), "bin", contents.back()));
    }
#if defined(LUMBRA_TEST_HAVE_QUENZA)
    entries.push_back(zerosEntry("zeros", 300000));
    contents.push_back(Bytes(300000, 0));
#endif
    OpenedArchive archive = open(entries);
    const auto scratchSize = [](const archive::ArchiveEntry& entry) { return uint64_t{entry.decodedSize} + 7; };
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // Written by the step of each entry only, read after its hand-over.
        std::vector<std::optional<std::pair<Bytes, size_t>>> seen(entries.size());
        std::vector<std::string> handed;
        std::ostringstream err;
        ProgressBar progress(err, false);
        const auto asBytes = [](const archive::ByteBuffer& buffer) {
            return Bytes(reinterpret_cast<const uint8_t*>(buffer.data()),
                         reinterpret_cast<const uint8_t*>(buffer.data()) + buffer.size());
        };
        decodeEntries(
            archive, [](const archive::ArchiveEntry&) { return true; },
            [&](const archive::ArchiveEntry& entry, DecodedEntry& decoded) {
                EXPECT_EQ(asBytes(decoded.bytes), contents[entry.index]) << entry.index;
                EXPECT_EQ(asBytes(decoded.stored), entries[entry.index].stored) << entry.index;
                ASSERT_TRUE(seen[entry.index].has_value()) << entry.index;
                EXPECT_EQ(seen[entry.index]->first, entries[entry.index].stored) << entry.index;
                EXPECT_GE(seen[entry.index]->second, scratchSize(entry)) << entry.index;
                handed.push_back(std::string(entry.name()));
            },
            progress,
            {.threads = threads,
             .afterDecoding = {.step =
                                   [&](const archive::ArchiveEntry& entry, DecodedEntry& decoded,
                                       archive::ByteBuffer& scratch) {
                                       archive::resizeInMemory(scratch, scratchSize(entry));
                                       seen[entry.index].emplace(asBytes(decoded.stored), scratch.capacity());
                                   },
                               .keepsStoredBytes = true,
                               .scratchSize = scratchSize}});
        EXPECT_EQ(handed.size(), entries.size());
    }
}

#if defined(LUMBRA_TEST_HAVE_QUENZA)
// The scratch that a step after decoding asks for counts against the limit like the entries'
// bytes: with 1 MiB entries, 3 MiB of scratch and a limit of 9 MiB, two entries fit at once,
// however many threads there are. Each step waits a little for more steps to join it, so that
// more would run side by side if they were let in.
TEST_F(EntryDecodingTest, TheScratchOfTheStepAfterDecodingCountsAgainstTheLimit) {
    std::vector<PackedEntry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back(zerosEntry("z" + std::to_string(i), 1 * kMiB));
    OpenedArchive archive = open(entries);
    std::mutex mutex;
    std::condition_variable joined;
    unsigned running = 0, mostRunning = 0;
    DecodingResources resources;
    resources.memoryLimit = 9 * kMiB;
    std::ostringstream err;
    ProgressBar progress(err, false);
    decodeEntries(
        archive, [](const archive::ArchiveEntry&) { return true; },
        [](const archive::ArchiveEntry&, DecodedEntry& decoded) { EXPECT_TRUE(decoded.ok()) << decoded.fault; },
        progress,
        {.threads = 8,
         .afterDecoding = {.step =
                               [&](const archive::ArchiveEntry&, DecodedEntry&, archive::ByteBuffer& scratch) {
                                   archive::resizeInMemory(scratch, 3 * kMiB);
                                   std::unique_lock lock(mutex);
                                   mostRunning = std::max(mostRunning, ++running);
                                   joined.notify_all();
                                   joined.wait_for(lock, std::chrono::milliseconds(30), [&] { return running > 2; });
                                   --running;
                               },
                           .scratchSize = [](const archive::ArchiveEntry&) { return uint64_t{3 * kMiB}; }},
         .resources = &resources});
    EXPECT_LE(mostRunning, 2u);
    EXPECT_LE(resources.peakMemory, 9 * kMiB);
    EXPECT_GE(resources.peakMemory, 4 * kMiB) << "one entry and its scratch";
}

// Entries that decode to far more than they store: the limit holds however many threads decode,
// and an entry larger than the limit is decoded alone.
TEST_F(EntryDecodingTest, MemoryForEntriesStaysWithinTheLimit) {
    struct Case {
        const char* what;
        uint32_t entrySize;
        uint64_t limit;
        uint64_t mostHeld;   // the bound
        uint64_t leastHeld;  // entries still decode side by side
    };
    const Case cases[] = {
        {"entries larger than the limit", 24 * kMiB, 16 * kMiB, 24 * kMiB + 4096, 24 * kMiB},
        {"entries of a quarter of the limit", 4 * kMiB, 16 * kMiB, 16 * kMiB, 12 * kMiB},
    };
    for (const Case& c : cases) {
        std::vector<PackedEntry> entries;
        for (int i = 0; i < 8; ++i) entries.push_back(zerosEntry("z" + std::to_string(i), c.entrySize));
        OpenedArchive archive = open(entries);
        ASSERT_LT(archive.source.size(), 8 * 4096u) << "a tiny archive";
        for (const unsigned threads : {1u, 2u, 8u}) {
            DecodingResources resources;
            resources.memoryLimit = c.limit;
            const auto handed = decodeAll(archive, threads, resources);
            ASSERT_EQ(handed.size(), 8u);
            for (const HandedOver& entry : handed) {
                EXPECT_EQ(entry.size, c.entrySize) << entry.fault;
            }
            EXPECT_LE(resources.peakMemory, c.mostHeld) << c.what << ", " << threads << " threads";
            if (threads > 1) {
                EXPECT_GE(resources.peakMemory, c.leastHeld) << c.what << ", " << threads << " threads";
            }
        }
    }
}
#endif

}  // namespace
}  // namespace lumbra::cli
