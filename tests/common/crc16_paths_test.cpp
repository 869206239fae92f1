#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/crc16.h"

namespace lumbra {
namespace {

using Update = std::function<uint16_t(uint16_t, std::span<const std::byte>)>;

struct Path {
    const char* name;
    Update update;
};

// Every way of computing the CRC that the library offers; the folding one only where the
// processor has it, which is also where crc16Update takes it.
std::vector<Path> fastPaths() {
    std::vector<Path> paths = {{"sliced", crc16UpdateSliced}, {"dispatched", crc16Update}};
    if (crc16FoldingAvailable()) paths.push_back({"folded", crc16UpdateFolded});
    return paths;
}

std::vector<std::byte> randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::byte> bytes(size);
    for (auto& b : bytes) b = static_cast<std::byte>(random());
    return bytes;
}

// Lengths around each width the paths work in (8-byte slices, 16-byte blocks, 64-byte rounds
// of four blocks, the 128 bytes from which folding is chosen) and a few large ones.
constexpr size_t kLengths[] = {0,   1,   2,   7,   8,   15,  16,  17,   31,   63,    64,
                               65,  79,  80,  127, 128, 129, 143, 191,  192,  255,   256,
                               257, 511, 1000, 4096, 4099, 4159, 65536 + 7, (1 << 20) + 3};

// Every path agrees with the bytewise reference for every length, at every alignment of the
// data in memory and from several running values (the start value enters the first block).
TEST(Crc16Paths, EqualTheReferenceForEveryLengthAlignmentAndStartValue) {
    const auto pool = randomBytes((1 << 20) + 64, 3);
    for (const Path& path : fastPaths()) {
        for (const size_t length : kLengths) {
            for (size_t alignment = 0; alignment < 16; ++alignment) {
                const auto data = std::span(pool).subspan(alignment, length);
                for (const uint16_t start : {uint16_t{0xFFFF}, uint16_t{0}, uint16_t{0x8C3A}}) {
                    ASSERT_EQ(path.update(start, data), crc16UpdateBytewise(start, data))
                        << path.name << ", " << length << " bytes at alignment " << alignment
                        << " from 0x" << std::hex << start;
                }
            }
        }
    }
}

// Data whose blocks are all alike lets a wrong constant cancel out less often than random data
// would show: all zeros, all ones, and one set bit in a long zero buffer at each place.
TEST(Crc16Paths, EqualTheReferenceOnStructuredData) {
    for (const Path& path : fastPaths()) {
        for (const std::byte fill : {std::byte{0x00}, std::byte{0xFF}}) {
            const std::vector<std::byte> data(4096 + 5, fill);
            EXPECT_EQ(path.update(kCrc16Initial, data), crc16UpdateBytewise(kCrc16Initial, data))
                << path.name << " fill " << std::to_integer<int>(fill);
        }
        std::vector<std::byte> data(1024);
        for (size_t bit = 0; bit < data.size() * 8; bit += 13) {
            data[bit / 8] = std::byte(1u << (bit % 8));
            ASSERT_EQ(path.update(0, data), crc16UpdateBytewise(0, data))
                << path.name << " bit " << bit;
            data[bit / 8] = std::byte{0};
        }
    }
}

// Fed in two pieces, any split gives the whole's CRC, and so does joining the pieces' CRCs.
TEST(Crc16Paths, SplitPiecesAndJoinedCrcsGiveTheWholesCrc) {
    const auto bytes = randomBytes(20000, 5);
    const std::span<const std::byte> all(bytes);
    const uint16_t whole = crc16UpdateBytewise(kCrc16Initial, all);
    const size_t splits[] = {0,   1,    2,    15,    16,    63,    64,   127,
                             128, 129, 1000, 9999, 19872, 19999, 20000};
    for (const Path& path : fastPaths()) {
        for (const size_t at : splits) {
            const auto first = all.first(at), second = all.subspan(at);
            EXPECT_EQ(path.update(path.update(kCrc16Initial, first), second), whole)
                << path.name << " split at " << at;
            EXPECT_EQ(crc16Concat(path.update(kCrc16Initial, first), path.update(0, second),
                                  second.size()),
                      whole)
                << path.name << " joined at " << at;
        }
    }
}

}  // namespace
}  // namespace lumbra
