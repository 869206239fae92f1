// The reader library against the ways around it, in three tables:
//  1. open + find + read one entry of a large archive (default 1 GiB in 4096 entries) next to
//     reading the whole file: what a game pays to load one file from a big archive;
//  2. reading every entry through one reader on every core next to `lumbra test`;
//  3. Quenza decoding through the reader, in MB/s of output, next to LZ4's decoder on the same
//     corpus.
// build/bin/reader_bench [MiB] [entries]. Not run by the tests: it writes MiB of disk.
#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/archive_stream.h"
#include "bench/bench_arguments.h"
#include "bench/bench_corpus.h"
#include "lumbra/reader.h"
#include "platform/child_process.h"
#include "platform/process.h"
#include "plugins/common/codec.h"
#include "plugins/quenza/search_encoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Used only for the archive size in the heading; the rates in the tables are in units of 10^6
// bytes.
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kRuns = 5;

const fs::path kBin = LUMBRA_BENCH_BIN_DIR;

// Best of kRuns, in seconds.
double best(const std::function<void()>& run) {
    // Larger than any real run, so the first run replaces it. The steady clock measures elapsed
    // time, so work spread over threads counts once and not per core.
    double fastest = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

// Turns a reader error code into an exception that main prints. Call it only on the main thread:
// an exception that leaves a std::thread's function ends the process.
void require(int code, const char* what) {
    if (code != LUMBRA_READER_OK) {
        throw std::runtime_error(std::string(what) + ": " + lumbra_reader_error_text(code));
    }
}

// Both the writer and the lookup build names here, so they have to agree for the find to succeed.
std::string entryName(uint64_t i) { return "entry" + std::to_string(i); }

// Entries of mixed bytes, generated a block at a time so that the file can exceed memory.
void writeLargeArchive(const fs::path& path, uint64_t totalBytes, uint64_t entries) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    lumbra::bench::ArchiveStream archive(out);
    // Every entry has the same size and the remainder is dropped: 1 MiB in 3 entries gives 349525
    // bytes each, one byte short of the total. entries must not be 0.
    const auto entrySize = static_cast<size_t>(totalBytes / entries);
    Bytes block(entrySize);
    // The fixed seed gives the same archive content on each run with the same arguments.
    std::mt19937_64 random(42);
    for (uint64_t i = 0; i < entries; ++i) {
        // Fills whole groups of 8 bytes; the last size % 8 bytes stay zero. An entry of 13 bytes
        // gets 8 random ones and 5 zeros.
        for (size_t b = 0; b + 8 <= block.size(); b += 8) {
            const uint64_t value = random();
            std::copy_n(reinterpret_cast<const uint8_t*>(&value), 8, block.begin() + static_cast<ptrdiff_t>(b));
        }
        // Stored entries have equal encoded and decoded sizes. The size fits in 32 bits even for
        // one entry of the largest archive: 3072 MiB is 3221225472 bytes, below 2^32.
        archive.add(entryName(i), "bin", LUMBRA_READER_STORE, static_cast<uint32_t>(block.size()), block);
    }
    if (!archive.finish()) throw std::runtime_error("cannot write " + path.string());
}

struct Row {
    std::string what;
    // 0 stands for work that was not measured; printRows then shows a rate of 0.0 instead of
    // dividing by it.
    double seconds;
    uint64_t bytes;  // read or decoded, for the rate
};

void printRows(const char* title, const std::vector<Row>& rows) {
    std::printf("\n%s\n\n| %-50s | %10s | %10s |\n|%s|%s|%s|\n", title, "work", "time ms", "MB/s",
                std::string(52, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str());
    for (const Row& row : rows) {
        std::printf("| %-50s | %10.3f | %10.1f |\n", row.what.c_str(), row.seconds * 1e3,
                    row.seconds > 0 ? static_cast<double>(row.bytes) / 1e6 / row.seconds : 0.0);
    }
}

// The reader is opened and closed inside the timed run, so the cost of opening counts towards
// loading the one entry.
std::vector<Row> openOneEntry(const fs::path& path, uint64_t entries) {
    const uint64_t fileSize = fs::file_size(path);
    Bytes entry;
    const double reader = best([&] {
        LumbraReader* opened = nullptr;
        require(lumbra_reader_open(path.string().c_str(), &opened), "open");
        uint32_t index = 0;
        // Takes the middle entry, neither end of the archive: entry2048 of 4096.
        require(lumbra_reader_find(opened, entryName(entries / 2).c_str(), "bin", &index), "find");
        LumbraEntryInfo info{};
        require(lumbra_reader_entry_info(opened, index, &info), "entry_info");
        // Allocates in the first run only, as later runs ask for the same size; taking the best
        // run leaves that cost out.
        entry.resize(info.decoded_size);
        require(lumbra_reader_read(opened, index, entry.data(), entry.size()), "read");
        lumbra_reader_close(opened);
    });
    Bytes chunk(1 << 20);
    const double whole = best([&] {
        std::ifstream in(path, std::ios::binary);
        // The last, partial chunk is still copied before the stream reports end of file, so the
        // loop reads the whole file although its body is empty.
        while (in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()))) {
        }
    });
    // The two rates rest on different amounts: the bytes of the one entry here, the size of the
    // file below. The times are what to compare.
    return {{"reader: open + find + read one entry", reader, entry.size()},
            {"read the whole file (1 MiB reads)", whole, fileSize}};
}

std::vector<Row> readEveryEntry(const fs::path& path) {
    const unsigned threads = lumbra::platform::usableProcessors();
    LumbraReader* opened = nullptr;
    // Opened once, outside the timing, and shared by all the threads. The rows for the reader
    // therefore leave out opening, while each run of the child process includes its start.
    require(lumbra_reader_open(path.string().c_str(), &opened), "open");
    const uint32_t count = lumbra_reader_entry_count(opened);
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        LumbraEntryInfo info{};
        require(lumbra_reader_entry_info(opened, i, &info), "entry_info");
        total += info.decoded_size;
    }
    // Workers count failures instead of throwing, and the sum over all runs is checked once they
    // have been joined.
    std::atomic<int> failures{0};
    const double reader = best([&] {
        // Fresh for each run, so each run reads every entry. The atomic increment hands each index
        // to one worker, and faster workers simply take more. With 4096 entries and 8 threads it
        // ends at 4104, each worker having drawn one index past the end.
        std::atomic<uint32_t> next{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                // One buffer per worker, reused from entry to entry, so that it allocates only
                // when an entry is larger than those before.
                Bytes buffer;
                for (uint32_t i = next++; i < count; i = next++) {
                    LumbraEntryInfo info{};
                    lumbra_reader_entry_info(opened, i, &info);
                    buffer.resize(info.decoded_size);
                    if (lumbra_reader_read(opened, i, buffer.data(), buffer.size()) != LUMBRA_READER_OK) ++failures;
                }
            });
        }
        // Joining inside the run counts the slowest worker, and has to happen before next, which
        // the workers hold by reference, goes out of scope.
        for (auto& worker : workers) worker.join();
    });
    const double verify = best([&] { require(lumbra_reader_verify(opened), "verify"); });
    lumbra_reader_close(opened);
    if (failures != 0) throw std::runtime_error("reading an entry failed");

    double test = 0;
    // An untimed trial run: the timing follows only if the program starts and exits with 0.
    // Otherwise the time stays 0 and the row's label says that it failed.
    const auto result = lumbra::platform::runChildProcess({kBin / "lumbra", {"test", path.string()}, path.parent_path(), {}});
    if (result && result->exitCode == 0) test = best([&] {
        lumbra::platform::runChildProcess({kBin / "lumbra", {"test", path.string()}, path.parent_path(), {}});
    });
    return {{"reader: read every entry, " + std::to_string(threads) + " threads", reader, total},
            {"reader: verify (one thread)", verify, total},
            {result && result->exitCode == 0 ? "lumbra test" : "lumbra test (failed to run)", test, total}};
}

// One in-memory archive with the corpus as its only entry, encoded by Quenza's shipped level.
Bytes quenzaArchive(const Bytes& plain) {
    // Room for 36 bytes per started group of 32: 100 bytes make 4 groups, so 144 bytes. The resize
    // below cuts this to the length actually written.
    Bytes encoded((plain.size() + 31) / 32 * 36);
    const auto result = lumbra::quenza::encodeSearch<lumbra::quenza::ChainMatchFinder>(
        std::as_bytes(std::span(plain)), std::as_writable_bytes(std::span(encoded)),
        lumbra::plugin::Progress(nullptr, 0));
    if (!result.ok()) throw std::runtime_error("Quenza encoding failed");
    encoded.resize(result.length);
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    lumbra::bench::ArchiveStream archive(out);
    archive.add("corpus", "bin", LUMBRA_READER_QUENZA, static_cast<uint32_t>(plain.size()), encoded);
    archive.finish();
    const std::string bytes = out.str();
    return Bytes(bytes.begin(), bytes.end());
}

std::vector<Row> decodeSpeed(size_t corpusSize) {
    std::vector<Row> rows;
    for (const auto& corpus : lumbra::bench::standardCorpora(corpusSize)) {
        const Bytes& plain = corpus.bytes;
        const Bytes archive = quenzaArchive(plain);
        LumbraReader* opened = nullptr;
        require(lumbra_reader_open_memory(archive.data(), archive.size(), &opened), "open_memory");
        Bytes decoded(plain.size());
        // Index 0 is the archive's only entry. Opening is not timed, and the comparison with the
        // corpus comes after the timing.
        const double quenza = best([&] { require(lumbra_reader_read(opened, 0, decoded.data(), decoded.size()), "read"); });
        lumbra_reader_close(opened);
        if (decoded != plain) throw std::runtime_error("Quenza through the reader gave other bytes");

        // With this bound the encoder cannot run out of room, whatever the corpus holds.
        Bytes lz4(static_cast<size_t>(LZ4_compressBound(static_cast<int>(plain.size()))));
        const int lz4Length = LZ4_compress_HC(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(lz4.data()),
                                              static_cast<int>(plain.size()), static_cast<int>(lz4.size()), LZ4HC_CLEVEL_DEFAULT);
        const double lz4Seconds = best([&] {
            // The decoder returns the decoded length, or a negative number for malformed input, so
            // one comparison catches both errors and short output.
            if (LZ4_decompress_safe(reinterpret_cast<const char*>(lz4.data()), reinterpret_cast<char*>(decoded.data()),
                                    lz4Length, static_cast<int>(decoded.size())) != static_cast<int>(plain.size())) {
                throw std::runtime_error("LZ4 failed");
            }
        });
        rows.push_back({corpus.name + ": Quenza through the reader (CRC + decode)", quenza, plain.size()});
        rows.push_back({corpus.name + ": LZ4 decoder (HC-encoded)", lz4Seconds, plain.size()});
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    // Name, default and largest value of each argument.
    constexpr std::array<lumbra::bench::CountArgument, 2> wanted{{{"MiB", 1024, 3 * 1024}, {"entries", 4096, 1 << 20}}};
    const auto values = lumbra::bench::countArgumentsOrExit(argc, argv, wanted,
                                                            "Usage: reader_bench [MiB] [entries]\n"
                                                            "  MiB      size of the archive, 1 to 3072 (default 1024)\n"
                                                            "  entries  its entries, 1 to 1048576 (default 4096)\n");
    const uint64_t totalBytes = values[0] << 20;
    // Keeps at least one byte per entry: 1 MiB in 1048576 entries is exactly one byte each.
    const uint64_t entries = std::min(values[1], totalBytes);
    // The random suffix keeps runs at the same time out of each other's directory, which is
    // removed whole at the end.
    const fs::path work = fs::temp_directory_path() / ("lumbra-reader-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    try {
        const fs::path path = work / "large.pak";
        writeLargeArchive(path, totalBytes, entries);
        std::printf("archive: %.1f MiB in %llu entries (warm page cache); best of %d runs\n",
                    static_cast<double>(fs::file_size(path)) / kMiB, static_cast<unsigned long long>(entries), kRuns);
        printRows("Loading one entry", openOneEntry(path, entries));
        printRows("Reading every entry", readEveryEntry(path));
        // Always up to 8 MiB per corpus, whatever the arguments, which shape only the large
        // archive.
        printRows("Quenza decoding (MB/s of output)", decodeSpeed(8 << 20));
    } catch (const std::exception& error) {
        // Printed before the cleanup, because remove_all can itself throw and the first error
        // would be lost.
        std::fprintf(stderr, "reader_bench: %s\n", error.what());
        fs::remove_all(work);
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
