// The manager finds QuenzaEncode in its plug-in folder and routes type 1 to it in any mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "lumbra/manager.h"
#include "platform/utf16.h"
#include "tests/quenza/quenza_test_support.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

class QuenzaThroughTheManager : public ::testing::Test {
protected:
    TempDir dir;

    // Only these three plug-ins are in the folder, so the manager has to pick the one for type 1
    // among several. If loading fails, the test body is skipped but TearDown still runs.
    void SetUp() override {
        for (const char* name : {"PlainEncode", "InvertEncode", "QuenzaEncode"}) {
            std::filesystem::copy_file(builtPlugin(name), dir / (std::string(name) + ".dll"));
        }
        ASSERT_EQ(LBA_LoadPluginW(platform::utf8ToUtf16(dir.prefix()).c_str()), 1);
    }
    // Runs before dir is destroyed, so the plug-ins are unloaded first. The manager is reached
    // through free functions, so a loaded state would otherwise carry over to the next test.
    void TearDown() override { LBA_UnloadPlugin(); }
};

TEST_F(QuenzaThroughTheManager, AnyModeEncodesAndDecodesTypeOne) {
    EXPECT_EQ(LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, 1, 5), 1);
    EXPECT_EQ(LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, 1, 0), 1);
    EXPECT_EQ(LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, 1, 3), 0);
    EXPECT_EQ(LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, 1), 1);

    const Bytes source = bytesOf("Mississippi river, Mississippi");
    const auto size = static_cast<uint32_t>(source.size());
    uint32_t maximum = 0;
    ASSERT_EQ(LBA_GetMaximumEncodedLength(LBA_ANY_PLUGIN, 1, 5, size, &maximum), 1);
    EXPECT_EQ(maximum, 36u);

    Bytes encoded(maximum);
    uint32_t length = maximum;
    ASSERT_EQ(LBA_Encode(LBA_ANY_PLUGIN, 1, 5, source.data(), size, encoded.data(), &length,
                         nullptr, 0),
              1);
    encoded.resize(length);
    // Flags 0x08008000 mark items 4 and 16, counted from 0, as matches. 0x32 is 4 bytes from 3
    // back, "issi"; AA 13 is 11 bytes from 19 back, the second "Mississippi".
    EXPECT_EQ(encoded, hex("00 80 00 08 4D 69 73 73 32 70 70 69 20 72 69 76 65 72 2C 20 AA 13"));

    uint32_t decodedLength = 0;
    ASSERT_EQ(LBA_GetDecodedLength(LBA_ANY_PLUGIN, 1, encoded.data(), length, &decodedLength), 1);
    EXPECT_EQ(decodedLength, size);
    Bytes back(decodedLength);
    // decodedLength goes in as the exact size that LBA_GetDecodedLength reported.
    ASSERT_EQ(LBA_Decode(LBA_ANY_PLUGIN, 1, encoded.data(), length, back.data(), &decodedLength,
                         nullptr, 0),
              1);
    EXPECT_EQ(back, source);

    // A literal, then a match with offset 2 when only one byte exists.
    const Bytes bad = hex("00 00 00 40 61 11");
    EXPECT_EQ(LBA_GetDecodedLength(LBA_ANY_PLUGIN, 1, bad.data(), 6, &decodedLength), 0)
        << "no other plug-in answers for type 1";
}

TEST_F(QuenzaThroughTheManager, ListsItsPairsInTheAggregatedTable) {
    const LBMP_EncodePair* pairs = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(LBA_GetSupportedEncodeType(LBA_ANY_PLUGIN, &pairs, &count), 1);
    // The table joins the pairs of all loaded plug-ins, so type 1 is counted by scanning, with no
    // reliance on position or total. The final count also catches a table with no such pair, which
    // the check inside the loop would pass.
    int quenzaPairs = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (pairs[i].encodeType == 1) {
            ++quenzaPairs;
            EXPECT_TRUE(pairs[i].level == 0 || pairs[i].level == 5);
        }
    }
    EXPECT_EQ(quenzaPairs, 2);
}

}  // namespace
}  // namespace lumbra::test
