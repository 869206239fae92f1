// The version and table functions every plug-in shares, checked on each built plug-in.
#include <gtest/gtest.h>

#include "tests/support/plugin_library.h"

namespace lumbra::test {
namespace {

// What one plug-in must declare: its version word, its single pair of encode type and level, and
// its single decode type.
struct BuiltPlugin {
    const char* name;
    uint32_t word;
    LBMP_EncodePair pair;
    int32_t decodeType;
    friend void PrintTo(const BuiltPlugin& p, std::ostream* os) { *os << p.name; }
};

class PluginVersionTest : public ::testing::TestWithParam<BuiltPlugin> {
protected:
    PluginLibrary plugin = PluginLibrary::open(builtPlugin(GetParam().name));
};

TEST_P(PluginVersionTest, ReportsItsOwnWordAndAcceptsOnlyInterfaceZero) {
    const auto& e = plugin.call;
    uint32_t word = 0;
    ASSERT_EQ(e.getInterfaceVersion(&word, 0), 1);
    EXPECT_EQ(word, GetParam().word);
    EXPECT_EQ(e.getInterfaceVersion(nullptr, 0), 0);

    // The first two words differ only in bit 24 and both pass, so that bit plays no part in the
    // check.
    EXPECT_EQ(e.verifyInterfaceVersion(0x007D83D8, 0), 1);
    EXPECT_EQ(e.verifyInterfaceVersion(0x017D83D8, 0), 1);
    EXPECT_EQ(e.verifyInterfaceVersion(0x80000000, 0), 1) << "bit 31 is not looked at";
    EXPECT_EQ(e.verifyInterfaceVersion(0x047D83F0, 0), 0) << "the manager's own word";
}

TEST_P(PluginVersionTest, MakeChecksEveryFieldRange) {
    const auto& make = plugin.call.makeInterfaceVersion;
    // The marker shows whether a call wrote to the word; a refused call must leave it alone.
    uint32_t word = 0xDEADBEEF;
    EXPECT_EQ(make(&word, 0, 0, 1, 2008, 3, 27, 0), 1);
    // The word is 1 << 24 | 2008 << 12 | 3 << 8 | 27 << 3, which is 0x017D83D8.
    EXPECT_EQ(word, 0x017D83D8u);
    EXPECT_EQ(make(&word, 0, 0, 0, 2008, 0, 0, 0), 1) << "month and day 0 are accepted";
    // The accepted call above has overwritten the marker, so it is set again before the refusal.
    word = 0xDEADBEEF;
    // The year has twelve bits, so 4095 is the largest that fits; 4096 would spill into bit 24.
    EXPECT_EQ(make(&word, 0, 0, 0, 4096, 1, 1, 0), 0);
    EXPECT_EQ(word, 0xDEADBEEFu);
    EXPECT_EQ(make(nullptr, 0, 0, 0, 2008, 1, 1, 0), 0);
}

TEST_P(PluginVersionTest, TablesDeclareExactlyTheCodecsPair) {
    const auto& e = plugin.call;
    const LBMP_EncodePair* pairs = nullptr;
    const int32_t* types = nullptr;
    uint32_t pairCount = 0, typeCount = 0;
    ASSERT_EQ(e.getSupportedEncodeType(&pairs, &pairCount), 1);
    ASSERT_EQ(e.getSupportedDecodeType(&types, &typeCount), 1);
    // The counts are asserted, not just expected, because the checks below read element 0 of both
    // tables.
    ASSERT_EQ(pairCount, 1u);
    ASSERT_EQ(typeCount, 1u);
    EXPECT_EQ(pairs[0].encodeType, GetParam().pair.encodeType);
    EXPECT_EQ(pairs[0].level, GetParam().pair.level);
    EXPECT_EQ(types[0], GetParam().decodeType);
    // Null output pointers are accepted here, whereas getInterfaceVersion fails on one.
    EXPECT_EQ(e.getSupportedEncodeType(nullptr, nullptr), 1);
    EXPECT_EQ(e.getSupportedDecodeType(nullptr, nullptr), 1);

    // The decode type also serves for the encode queries, since both rows use one number in both
    // directions. Level 5 is refused even with the right type.
    const int32_t type = GetParam().decodeType;
    EXPECT_EQ(e.isSupportedEncodeType(type, 0), 1);
    EXPECT_EQ(e.isSupportedEncodeType(type, 5), 0);
    EXPECT_EQ(e.isSupportedEncodeType(LB_ENCODE_FENNICK, 0), 0);
    EXPECT_EQ(e.isSupportedDecodeType(type), 1);
    EXPECT_EQ(e.isSupportedDecodeType(LB_ENCODE_FENNICK), 0);
}

// Both plug-ins report the same version word, so only the types tell their rows apart.
INSTANTIATE_TEST_SUITE_P(Bytewise, PluginVersionTest,
                         ::testing::Values(BuiltPlugin{"PlainEncode", 0x017D83D8, {0, 0}, 0},
                                           BuiltPlugin{"InvertEncode", 0x017D83D8, {3, 0}, 3}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace lumbra::test
