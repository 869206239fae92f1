/*
 * Checks the two CRC-16 slots behind the LBH_ calls and the CRC code in common/crc16.h. A slot is
 * initialised, fed one or more pieces and can then be read; it keeps its value between calls, so
 * each test initialises the slots it folds into. The later tests bypass the slots and compare the
 * sliced update with a plain bytewise one.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "common/crc16.h"
#include "lumbra/manager.h"
#include "tests/support/files.h"
#include "tests/support/param_name.h"

namespace {

using lumbra::test::Bytes;

// EXPECT is used because ASSERT needs a function returning void. A refused read is reported and
// yields 0.
uint16_t hashOf(uint32_t slot) {
    uint16_t value = 0;
    EXPECT_EQ(LBH_GetHashValue(slot, &value), 1);
    return value;
}

struct CheckValue {
    std::string_view text;
    uint16_t crc;
    friend void PrintTo(const CheckValue& v, std::ostream* os) { *os << '"' << v.text << '"'; }
};

class Crc16CheckValues : public ::testing::TestWithParam<CheckValue> {};

TEST_P(Crc16CheckValues, SlotGivesTheKnownValue) {
    for (uint32_t slot : {0u, 1u}) {
        ASSERT_EQ(LBH_InitHashValue(slot), 1);
        ASSERT_EQ(LBH_ComputeHash(slot, GetParam().text.data(),
                                  static_cast<uint32_t>(GetParam().text.size())),
                  1);
        EXPECT_EQ(hashOf(slot), GetParam().crc);
    }
}

// The empty text shows the starting value, 0xFFFF, since nothing is folded in.
INSTANTIATE_TEST_SUITE_P(Published, Crc16CheckValues,
                         ::testing::Values(CheckValue{"123456789", 0x6F91},
                                           CheckValue{"abc", 0x61DA}, CheckValue{"", 0xFFFF}),
                         [](const auto& testCase) {
                             return lumbra::test::paramNameOf(testCase.param.text, testCase.index);
                         });

TEST(HashSlots, PiecesFoldLikeOneBufferAndSlotsAreIndependent) {
    ASSERT_EQ(LBH_InitHashValue(0), 1);
    ASSERT_EQ(LBH_InitHashValue(1), 1);
    // The calls alternate between the slots, so state shared by the two would spoil both results.
    ASSERT_EQ(LBH_ComputeHash(0, "a", 1), 1);
    ASSERT_EQ(LBH_ComputeHash(1, "123456789", 9), 1);
    ASSERT_EQ(LBH_ComputeHash(0, "bc", 2), 1);
    EXPECT_EQ(hashOf(0), 0x61DA);
    EXPECT_EQ(hashOf(1), 0x6F91);
    EXPECT_EQ(hashOf(0), 0x61DA) << "reading does not change the slot";
}

TEST(HashSlots, RefusesBadSlotsAndNullPointersWithoutChange) {
    for (uint32_t slot : {2u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        uint16_t value = 0;
        EXPECT_EQ(LBH_InitHashValue(slot), 0);
        EXPECT_EQ(LBH_ComputeHash(slot, "a", 1), 0);
        EXPECT_EQ(LBH_GetHashValue(slot, &value), 0);
    }
    ASSERT_EQ(LBH_InitHashValue(0), 1);
    ASSERT_EQ(LBH_ComputeHash(0, "abc", 3), 1);
    // A null pointer is accepted with length 0 and refused with length 1. The final read shows
    // that neither call changed the value for "abc".
    EXPECT_EQ(LBH_ComputeHash(0, nullptr, 0), 1);
    EXPECT_EQ(LBH_ComputeHash(0, nullptr, 1), 0);
    EXPECT_EQ(LBH_GetHashValue(0, nullptr), 0);
    EXPECT_EQ(hashOf(0), 0x61DA);
}

TEST(Crc16, TableMatchesTheGeneratingRule) {
    EXPECT_EQ(lumbra::crc16TableEntry(0), 0x0000);
    EXPECT_EQ(lumbra::crc16TableEntry(1), 0x1189);
    // An entry comes from eight right shifts, XORing 0x8408 whenever a 1 falls out. 128 loses its
    // single set bit on the eighth shift, which leaves exactly 0x8408.
    EXPECT_EQ(lumbra::crc16TableEntry(128), 0x8408);
    EXPECT_EQ(lumbra::crc16TableEntry(255), 0x0F78);
}

TEST(Crc16, SlicedUpdateEqualsTheBytewiseReference) {
    const Bytes data = lumbra::test::randomBytes(4099, 7);
    const auto all = std::as_bytes(std::span(data));
    // Every split point exercises a different alignment of the eight-byte steps.
    for (size_t split = 0; split < 40; ++split) {
        const uint16_t sliced = lumbra::crc16Update(
            lumbra::crc16Update(0xFFFF, all.first(split)), all.subspan(split));
        EXPECT_EQ(sliced, lumbra::crc16UpdateBytewise(0xFFFF, all)) << split;
    }
    // Sizes 0 to 19 cover inputs with no full eight-byte step, with one and with two, each with
    // different tails.
    for (size_t size = 0; size < 20; ++size) {
        EXPECT_EQ(lumbra::crc16Update(0x1234, all.first(size)),
                  lumbra::crc16UpdateBytewise(0x1234, all.first(size)));
    }
}

}  // namespace
