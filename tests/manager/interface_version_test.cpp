/*
 * Checks how version fields are packed into one 32-bit word and which words the manager accepts.
 * The parameterised test feeds rows of fields to the packing call, both in and out of range.
 * Packing checks the range of each field, while verifying looks at the interface number alone.
 */
#include <gtest/gtest.h>

#include "lumbra/manager.h"

namespace {

struct MakeCase {
    uint32_t interfaceNumber, stable, year, month, day, revision;
    bool accepted;
    uint32_t word;
    friend void PrintTo(const MakeCase& c, std::ostream* os) {
        *os << c.interfaceNumber << ',' << c.stable << ',' << c.year << '-' << c.month << '-'
            << c.day << ',' << c.revision;
    }
};

class MakeInterfaceVersionTest : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakeInterfaceVersionTest, PacksInRangeFieldsAndRefusesTheRest) {
    const MakeCase& c = GetParam();
    // A recognisable starting value shows that a refused call leaves the output untouched.
    uint32_t word = 0xCAFEF00D;
    EXPECT_EQ(LB_MakeInterfaceVersion(&word, 0, c.interfaceNumber, c.stable, c.year, c.month,
                                      c.day, c.revision),
              c.accepted ? 1 : 0);
    EXPECT_EQ(word, c.accepted ? c.word : 0xCAFEF00Du);
}

// Revision takes bits 0 to 2, day 3 to 7, month 8 to 11, year 12 to 23, stable bit 24 and the
// interface number bits 25 to 30. The first row is 0x04000000 + 0x7D8000 + 0x300 + 0xF0 =
// 0x047D83F0. Limits follow these widths and not the calendar, so month 15 and day 0 pass.
INSTANTIATE_TEST_SUITE_P(
    Fields, MakeInterfaceVersionTest,
    ::testing::Values(MakeCase{2, 0, 2008, 3, 30, 0, true, 0x047D83F0},
                      MakeCase{0, 1, 2008, 3, 27, 0, true, 0x017D83D8},
                      MakeCase{63, 1, 4095, 15, 31, 7, true, 0x7FFFFFFF},
                      MakeCase{0, 0, 0, 0, 0, 0, true, 0},
                      MakeCase{64, 0, 2008, 3, 30, 0, false, 0},
                      MakeCase{2, 2, 2008, 3, 30, 0, false, 0},
                      MakeCase{2, 0, 4096, 3, 30, 0, false, 0},
                      MakeCase{2, 0, 2008, 16, 30, 0, false, 0},
                      MakeCase{2, 0, 2008, 3, 32, 0, false, 0},
                      MakeCase{2, 0, 2008, 3, 30, 8, false, 0},
                      MakeCase{0xFFFFFFFF, 0, 2008, 3, 30, 0, false, 0}),
    // "Interface2_Stable0_2008_3_30_Revision0"
    [](const auto& testCase) {
        const MakeCase& c = testCase.param;
        return "Interface" + std::to_string(c.interfaceNumber) + "_Stable" + std::to_string(c.stable) +
               "_" + std::to_string(c.year) + "_" + std::to_string(c.month) + "_" +
               std::to_string(c.day) + "_Revision" + std::to_string(c.revision);
    });

TEST(InterfaceVersion, ManagerReportsItsWordAndAcceptsOnlyInterfaceTwo) {
    uint32_t word = 0;
    ASSERT_EQ(LB_GetInterfaceVersion(&word, 0), 1);
    EXPECT_EQ(word, 0x047D83F0u);
    EXPECT_EQ(LB_GetInterfaceVersion(nullptr, 0), 0);
    EXPECT_EQ(LB_MakeInterfaceVersion(nullptr, 0, 2, 0, 2008, 3, 30, 0), 0);

    EXPECT_EQ(LB_VerifyInterfaceVersion(0x047D83F0, 0), 1);
    EXPECT_EQ(LB_VerifyInterfaceVersion(0x04000000, 0), 1) << "flag and date are not looked at";
    EXPECT_EQ(LB_VerifyInterfaceVersion(0x847D83F0, 0), 1) << "nor is bit 31";
    EXPECT_EQ(LB_VerifyInterfaceVersion(0x017D83D8, 0), 0) << "a plug-in's word";
    // Shifting 0x067D83F0 right by 25 gives 3, where the accepted words give 2.
    EXPECT_EQ(LB_VerifyInterfaceVersion(0x067D83F0, 0), 0) << "interface 3";
}

}  // namespace
