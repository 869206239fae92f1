// One reader shared by several threads, as a game's loading threads share it. Run under
// ThreadSanitizer by the tsan preset.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "lumbra/reader.h"
#include "tests/support/archive_builder.h"
#include "tests/support/reader_handle.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

// Packs 24 entries, alternating store and Not entries, then has four threads find, read and
// compare every entry and verify the whole archive, five rounds each, through one shared reader.
TEST(ReaderThreadsTest, ManyThreadsReadFindAndVerifyOneReaderAtOnce) {
    TempDir dir;
    std::vector<PackedEntry> entries;
    std::vector<Bytes> contents;
    for (int i = 0; i < 24; ++i) {
        // Sizes run from 1000 to 1851 bytes, so every entry fits a thread's 4096-byte buffer.
        // Adding i to the pattern makes even the first byte differ between entries, so data from
        // the wrong entry is noticed.
        Bytes bytes(1000 + 37 * static_cast<size_t>(i));
        for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(b * 7 + static_cast<size_t>(i));
        entries.push_back(i % 2 == 0 ? storeEntry("e" + std::to_string(i), "bin", bytes)
                                     : notEntry("e" + std::to_string(i), "bin", bytes));
        contents.push_back(std::move(bytes));
    }
    const auto path = dir / "shared.pak";
    packArchive(path, entries);
    LumbraReader* opened = nullptr;
    ASSERT_EQ(lumbra_reader_open(path.string().c_str(), &opened), LUMBRA_READER_OK);
    const Reader reader(opened);

    constexpr int kThreads = 4;
    std::array<int, kThreads> failures{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it while the thread runs; everything else
        // is shared by reference and outlives the joins below.
        threads.emplace_back([&, t] {
            Bytes buffer(4096);
            for (int round = 0; round < 5; ++round) {
                for (size_t i = 0; i < contents.size(); ++i) {
                    // Thread 3 starts at entry 15, for example, which spreads the threads over
                    // different entries.
                    const size_t entry = (i + static_cast<size_t>(t) * 5) % contents.size();
                    uint32_t index = 0;
                    // Packed as "e0" and "bin" but looked up as "E0" and "BIN", so the lookup has
                    // to ignore case.
                    const std::string name = "E" + std::to_string(entry);
                    const bool found = lumbra_reader_find(reader.get(), name.c_str(), "BIN", &index) == LUMBRA_READER_OK;
                    const bool read = found && lumbra_reader_read(reader.get(), index, buffer.data(), buffer.size()) == LUMBRA_READER_OK;
                    // Each thread counts in its own element, read only after the joins, so no lock
                    // is needed.
                    if (!read || !std::equal(contents[entry].begin(), contents[entry].end(), buffer.begin())) ++failures[t];
                }
                if (lumbra_reader_verify(reader.get()) != LUMBRA_READER_OK) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace lumbra::test
