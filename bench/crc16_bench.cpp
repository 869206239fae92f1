// CRC-16 throughput: the bytewise reference and the shipped sliced update, next to memcpy and
// zlib's crc32 over the same buffer. Prints one table; pass a buffer size in MiB (default 64).
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench/bench_arguments.h"
#include "common/crc16.h"

namespace {

// Best of several rounds, to keep one-off stalls out of the figure.
double gigabytesPerSecond(size_t bytes, const std::function<void()>& run) {
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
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
    const Row rows[] = {
        {"crc16 bytewise (reference)", [&] { sink = lumbra::crc16UpdateBytewise(0xFFFF, bytes); }},
        {"crc16 sliced (shipped)", [&] { sink = lumbra::crc16Update(0xFFFF, bytes); }},
        {"zlib crc32", [&] { sink = crc32(0, buffer.data(), static_cast<uInt>(size)); }},
        {"memcpy", [&] { std::memcpy(copy.data(), buffer.data(), size); sink = copy[size / 2]; }},
    };
    std::printf("buffer: %zu MiB of random bytes, best of 7 rounds\n\n", mebibytes);
    std::printf("| %-28s | %8s |\n|%s|%s|\n", "operation", "GB/s", std::string(30, '-').c_str(),
                std::string(10, '-').c_str());
    for (const Row& row : rows) {
        std::printf("| %-28s | %8.2f |\n", row.name, gigabytesPerSecond(size, row.run));
    }
    const bool agree = lumbra::crc16Update(0xFFFF, bytes) == lumbra::crc16UpdateBytewise(0xFFFF, bytes);
    std::printf("\nsliced and bytewise agree: %s\n", agree ? "yes" : "NO");
    return agree ? 0 : 1;
}
