/*
 * Feeds packed 32-bit version words to formatInterfaceVersion and compares the whole text. Each
 * row is one test named by its what string, so those strings must be unique and fit for a test
 * name.
 */
#include <gtest/gtest.h>

#include "common/interface_version_text.h"

namespace lumbra::cli {
namespace {

struct VersionCase {
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.what; }
    const char* what;
    uint32_t word;
    const char* text;
};

class VersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, CountsInterfaceAndRevisionFromOneAndPadsTheDate) {
    EXPECT_EQ(formatInterfaceVersion(GetParam().word), GetParam().text);
}

// From the low end, the word holds 3 bits of revision, 5 of day, 4 of month, 12 of year, 1 for
// Stable and 6 of interface. 0x017D83D8 splits into 0, 27, 3, 2008, 1 and 0, and the two counts
// print one higher.
INSTANTIATE_TEST_SUITE_P(
    Words, VersionTextTest,
    ::testing::Values(
        VersionCase{"StorePlugin", 0x017D83D8, "Interface.1 Stable 2008/03/27 (1)"},
        VersionCase{"QuenzaPlugin", 0x007D83D8, "Interface.1 Test 2008/03/27 (1)"},
        VersionCase{"Manager", 0x047D83F0, "Interface.3 Test 2008/03/30 (1)"},
        VersionCase{"AllZero", 0x00000000, "Interface.1 Test 0000/00/00 (1)"},
        VersionCase{"AllMaximum", 0x7FFFFFFF, "Interface.64 Stable 4095/15/31 (8)"},
        VersionCase{"Bit31Ignored", 0xFFFFFFFF, "Interface.64 Stable 4095/15/31 (8)"},
        // interface 5, test, year 7, month 1, day 2, revision 3: short fields get zeros
        VersionCase{"ShortFields", (((((5u * 2 + 0) * 4096 + 7) * 16 + 1) * 32 + 2) * 8 + 3),
                    "Interface.6 Test 0007/01/02 (4)"}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

}  // namespace
}  // namespace lumbra::cli
