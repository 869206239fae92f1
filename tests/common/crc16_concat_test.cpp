#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "common/crc16.h"

namespace lumbra {
namespace {

std::vector<std::byte> randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::byte> bytes(size);
    for (auto& b : bytes) b = static_cast<std::byte>(random());
    return bytes;
}

struct Split {
    size_t total;
    size_t at;  // where A ends and B begins
};

class Crc16ConcatTest : public ::testing::TestWithParam<Split> {};

// Joining the two halves' CRCs must give what the plain bytewise reference gives for the whole.
TEST_P(Crc16ConcatTest, JoinedHalvesGiveTheWholesCrc) {
    const Split split = GetParam();
    const auto bytes = randomBytes(split.total, static_cast<unsigned>(split.total * 31 + split.at));
    const std::span<const std::byte> all(bytes);
    const uint16_t whole = crc16UpdateBytewise(kCrc16Initial, all);
    const uint16_t ofA = crc16UpdateBytewise(kCrc16Initial, all.first(split.at));
    const uint16_t ofB = crc16UpdateBytewise(0, all.subspan(split.at));
    EXPECT_EQ(crc16Concat(ofA, ofB, split.total - split.at), whole);
}

INSTANTIATE_TEST_SUITE_P(Splits, Crc16ConcatTest,
                         ::testing::Values(Split{0, 0}, Split{1, 0}, Split{1, 1}, Split{2, 1},
                                           Split{17, 9}, Split{4096, 1}, Split{4096, 4095},
                                           Split{65537, 30000}, Split{1 << 20, 12345}));

// Long runs exercise the high bits of the length, where a wrong power table would show.
TEST(Crc16Concat, MovesPastLongZeroRunsAsFeedingTheZerosWould) {
    for (const size_t length : {size_t{255}, size_t{256}, size_t{(1 << 20) + 3}, size_t{3 << 21}}) {
        const std::vector<std::byte> zeros(length);
        for (const uint16_t start : {uint16_t{0xFFFF}, uint16_t{0x1234}, uint16_t{0}}) {
            EXPECT_EQ(crc16Concat(start, 0, length), crc16Update(start, zeros))
                << length << " zero bytes after 0x" << std::hex << start;
        }
    }
}

// Pieces folded one by one, as a reader walking a file in chunks does, keep agreeing.
TEST(Crc16Concat, FoldsManyPiecesInOrder) {
    const auto bytes = randomBytes(100'000, 7);
    std::mt19937 random(11);
    uint16_t folded = kCrc16Initial;
    for (size_t at = 0; at < bytes.size();) {
        const size_t piece = std::min<size_t>(bytes.size() - at, random() % 5000);
        const auto part = std::span<const std::byte>(bytes).subspan(at, piece);
        folded = crc16Concat(folded, crc16Update(0, part), piece);
        at += piece;
    }
    EXPECT_EQ(folded, crc16(bytes));
}

}  // namespace
}  // namespace lumbra
