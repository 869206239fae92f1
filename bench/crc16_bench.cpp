// CRC-16 throughput: the bytewise reference, the sliced table update and the folding one (where
// the processor has it) and the shipped choice between them, next to memcpy and zlib's crc32
// over the same buffer. Prints one table and the shipped update's speed as a multiple of
// crc32's, next to its goal; pass a buffer size in MiB (default 64).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "bench/bench_arguments.h"
#include "common/crc16.h"

namespace {

// Processor time of this process, which other work on a busy machine does not inflate.
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Best of several rounds, to keep one-off stalls out of the figure.
double gigabytesPerSecond(size_t bytes, const std::function<void()>& run) {
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        const double start = processorSeconds();
        run();
        best = std::min(best, processorSeconds() - start);
    }
    return static_cast<double>(bytes) / best / 1e9;
}

}  // namespace

// zlib's crc32 takes the length as a 32-bit count.
constexpr lumbra::bench::CountArgument kArguments[] = {{"MiB", 64, 4095}};
constexpr const char* kUsage =
    "Usage: crc16_bench [MiB]\n"
    "  MiB  size of the random buffer, 1 to 4095 (default 64); twice as much memory is used\n";

int main(int argc, char** argv) {
    const size_t mebibytes = lumbra::bench::countArgumentsOrExit(argc, argv, kArguments, kUsage)[0];
    const size_t size = mebibytes << 20;
    std::vector<unsigned char> buffer(size), copy(size);
    std::mt19937 random(1);
    for (auto& b : buffer) b = static_cast<unsigned char>(random());
    const auto bytes = std::as_bytes(std::span(buffer));

    volatile unsigned long sink = 0;
    struct Row {
        const char* name;
        std::function<void()> run;
    };
    std::vector<Row> rows = {
        {"crc16 bytewise (reference)", [&] { sink = lumbra::crc16UpdateBytewise(0xFFFF, bytes); }},
        {"crc16 sliced", [&] { sink = lumbra::crc16UpdateSliced(0xFFFF, bytes); }},
    };
    if (lumbra::crc16FoldingAvailable()) {
        rows.push_back({"crc16 folded", [&] { sink = lumbra::crc16UpdateFolded(0xFFFF, bytes); }});
    }
    rows.push_back({"crc16 shipped", [&] { sink = lumbra::crc16Update(0xFFFF, bytes); }});
    rows.push_back({"zlib crc32", [&] {
                        sink = crc32(0, buffer.data(), static_cast<uInt>(size));
                    }});
    rows.push_back({"memcpy", [&] {
                        std::memcpy(copy.data(), buffer.data(), size);
                        sink = copy[size / 2];
                    }});
    std::printf("buffer: %zu MiB of random bytes, GB/s of processor time, best of 7 rounds; "
                "folding %s\n\n",
                mebibytes,
                lumbra::crc16FoldingAvailable() ? "available" : "NOT available on this processor");
    std::printf("| %-28s | %8s |\n|%s|%s|\n", "operation", "GB/s", std::string(30, '-').c_str(),
                std::string(10, '-').c_str());
    double shipped = 0, zlib = 0;
    for (const Row& row : rows) {
        const double speed = gigabytesPerSecond(size, row.run);
        if (std::strcmp(row.name, "crc16 shipped") == 0) shipped = speed;
        if (std::strcmp(row.name, "zlib crc32") == 0) zlib = speed;
        std::printf("| %-28s | %8.2f |\n", row.name, speed);
    }
    constexpr double kGoal = 1.5;
    std::printf("\ncrc16 shipped / zlib crc32: %.2f (goal: at least %.1f) %s\n", shipped / zlib,
                kGoal, shipped / zlib >= kGoal ? "met" : "NOT met");

    const uint16_t expected = lumbra::crc16UpdateBytewise(0xFFFF, bytes);
    bool agree = lumbra::crc16Update(0xFFFF, bytes) == expected &&
                 lumbra::crc16UpdateSliced(0xFFFF, bytes) == expected;
    if (lumbra::crc16FoldingAvailable()) {
        agree = agree && lumbra::crc16UpdateFolded(0xFFFF, bytes) == expected;
    }
    std::printf("every path agrees with the bytewise reference: %s\n", agree ? "yes" : "NO");
    return agree ? 0 : 1;
}
