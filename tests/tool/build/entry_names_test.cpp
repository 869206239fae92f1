// The 21+3 rule, version texts and the conversions shared by the command-line mode and the window.
#include <gtest/gtest.h>

#include "platform/utf16.h"
#include "tests/support/environment_variable.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>

#include "tool/build/entry_names.h"
#include "tool/messages/messages.h"

namespace lumbra::test {
namespace {

using namespace brimforge;

// Exercises the conversions behind archive entries: cutting a path into name and extension,
// measuring both in the archive code page, and turning versions, encode types, levels and file
// times to and from text or numbers. The splitting rule runs as a table, each row giving a path,
// the two expected parts and whether they fit. The version tests swap single functions in a local
// copy of the manager's table to force failures. The plug-in part works on loaded state shared
// through the manager, so it unloads, loads and unloads again in that order.
struct SplitCase {
    // GoogleTest finds this friend by argument lookup and prints the case name instead of raw
    // bytes when a row fails.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }
    // Also becomes the suffix of the generated test name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* what;
    std::u16string path;
    std::u16string name;
    std::u16string ext;
    bool fits;
};

class SplitEntryNameTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitEntryNameTest, SplitsAtTheLastDotOfTheFilePartAndMeasuresInCp932) {
    // Non-empty start values prove that both outputs are overwritten, even with an empty part and
    // even when the result is false.
    std::u16string name = u"old", ext = u"old";
    EXPECT_EQ(SplitEntryName(GetParam().path, name, ext), GetParam().fits);
    EXPECT_EQ(name, GetParam().name);
    EXPECT_EQ(ext, GetParam().ext);
}

// Rows sit on both sides of each limit: ten kana and a letter make 10 * 2 + 1 = 21 bytes and fit,
// eleven kana make 22 and do not.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitEntryNameTest,
    ::testing::Values(
        SplitCase{"WindowsPathLastDot", u"C:\\data\\archive.tar.gz", u"archive.tar", u"gz", true},
        SplitCase{"PosixPathDottedFolder", u"/home/u/dir.d/readme", u"readme", u"", true},
        SplitCase{"WindowsFolderWithDot", u"dir.d\\readme", u"readme", u"", true},
        SplitCase{"DriveRelative", u"C:song.ogg", u"song", u"ogg", true},
        SplitCase{"TrailingDot", u"trailing.", u"trailing", u"", true},
        SplitCase{"OnlyExtension", u".abc", u"", u"abc", true},
        SplitCase{"FourByteExtensionOnly", u".abcd", u"", u"abcd", false},
        SplitCase{"EmptyPath", u"", u"", u"", true},
        SplitCase{"TwentyOneBytes", u"abcdefghijklmnopqrstu.xyz", u"abcdefghijklmnopqrstu", u"xyz", true},
        SplitCase{"TwentyTwoBytes", u"abcdefghijklmnopqrstuv.xyz", u"abcdefghijklmnopqrstuv", u"xyz", false},
        SplitCase{"FourByteExtension", u"a.wxyz", u"a", u"wxyz", false},
        // Double-byte characters count two bytes each.
        SplitCase{"TenDoubleByteAndALetter", u"あいうえおかきくけこa.txt", u"あいうえおかきくけこa", u"txt", true},
        SplitCase{"ElevenDoubleByte", u"あいうえおかきくけこさ.txt", u"あいうえおかきくけこさ", u"txt", false},
        SplitCase{"OneDoubleByteExtension", u"a.歌", u"a", u"歌", true},
        SplitCase{"TwoDoubleByteExtension", u"a.歌詞", u"a", u"歌詞", false},
        // Characters CP932 cannot hold break the rule like a name that is too long.
        SplitCase{"NotInCp932", u"€.txt", u"€", u"txt", false},
        SplitCase{"LoneSurrogate", u"ok.\xD800", u"ok", u"\xD800", false}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST(ArchiveCodePage, TheEnvironmentChoosesAnother) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the process's ANSI code page is the archive code page";
#endif
    {
        const ScopedEnvironmentVariable utf8("LUMBRA_CODEPAGE", "UTF-8");
        EXPECT_TRUE(EntryNameFits(u"€", u""));
        EXPECT_FALSE(EntryNameFits(u"あいうえおかきく", u""));  // 24 bytes in UTF-8, 16 in CP932
    }
    {
        // With an unknown encoding nothing can be measured, so even a one-letter name is refused.
        const ScopedEnvironmentVariable unknown("LUMBRA_CODEPAGE", "NO-SUCH-CODE-PAGE");
        EXPECT_FALSE(EntryNameFits(u"a", u"b"));
    }
    const ScopedEnvironmentVariable unset("LUMBRA_CODEPAGE", nullptr);
    EXPECT_TRUE(EntryNameFits(u"あいうえおかきく", u""));
}

TEST(FormatInterfaceVersion, CountsInterfaceAndRevisionFromOne) {
    // The word packs, from the lowest bit, revision less one (3 bits), day (5), month (4), year
    // (12), a Stable flag (1) and interface less one (6). Here 0xF0 gives day 30 and revision 1,
    // 0x3 is March, 0x7D8 is 2008, and 0x04 gives Test and interface 3.
    EXPECT_EQ(FormatInterfaceVersion(0x047D83F0), u"Interface.3 Test 2008/03/30 (1)");
    EXPECT_EQ(FormatInterfaceVersion(0), u"Interface.1 Test 0000/00/00 (1)");
    // All 31 bits set show each field's maximum; the date is printed without a calendar check.
    EXPECT_EQ(FormatInterfaceVersion(0x7FFFFFFF), u"Interface.64 Stable 4095/15/31 (8)");
}

TEST(VersionTexts, ShowTheManagerAndEveryLoadedPlugin) {
    EXPECT_EQ(GetManagerVersionText(), u"LumbraManager.dll:\r\n    Interface.3 Test 2008/03/30 (1)");
    LumbraManagerFunctions silent = LinkedLumbraManager();
    // A return of 0 means failure, and the text then shows ERROR under the file name.
    silent.GetInterfaceVersion = [](uint32_t*, uint32_t) -> int32_t { return 0; };
    EXPECT_EQ(GetManagerVersionText(silent), u"LumbraManager.dll:\r\n    ERROR");

    ASSERT_EQ(LBA_UnloadPlugin(), 1);
    EXPECT_EQ(GetPluginVersionText(), text::kPluginVersionFailed);
    // Widened byte by byte below, so the directory must be plain ASCII.
    const std::string directory = std::string(LUMBRA_TEST_PLUGIN_DIR);
    ASSERT_EQ(LBA_LoadPluginW(std::u16string(directory.begin(), directory.end()).c_str()), 1);
    const std::u16string plugins = GetPluginVersionText();
    EXPECT_NE(plugins.find(u"PlainEncode.dll:\r\n    Interface.1 "), std::u16string::npos);
    EXPECT_NE(plugins.find(u"InvertEncode.dll:\r\n    Interface.1 "), std::u16string::npos);
    uint32_t count = 0;
    ASSERT_EQ(LBA_GetPluginCount(&count), 1);
    // Two lines per plug-in, blocks joined by one line break.
    size_t lineBreaks = 0;
    for (size_t at = plugins.find(u"\r\n"); at != std::u16string::npos; at = plugins.find(u"\r\n", at + 1)) ++lineBreaks;
    // Two plug-ins, for example, give four lines and therefore three breaks.
    EXPECT_EQ(lineBreaks, 2 * count - 1);

    LumbraManagerFunctions oneFails = LinkedLumbraManager();
    // Only index 1 fails; other calls go to the real function. One failure replaces the whole
    // text, including blocks that could be read.
    oneFails.GetPluginInterfaceVersion = [](uint32_t index, uint32_t* word, uint32_t reserved) -> int32_t {
        return index == 1 ? 0 : LBA_GetInterfaceVersion(index, word, reserved);
    };
    EXPECT_EQ(GetPluginVersionText(oneFails), text::kPluginVersionFailed);
    LBA_UnloadPlugin();
}

TEST(EncodeTypeNames, RoundTripAndRefuseEverythingElse) {
    for (int32_t type = 0; type <= 3; ++type) EXPECT_EQ(NameToEncodeType(EncodeTypeToName(type)), type);
    EXPECT_EQ(EncodeTypeToName(0), u"無圧縮");
    EXPECT_EQ(EncodeTypeToName(4), u"Unknown");
    EXPECT_EQ(EncodeTypeToName(-1), u"Unknown");
    // The placeholder for an out-of-range type does not convert back into a type.
    EXPECT_EQ(NameToEncodeType(u"Unknown"), -1);
    EXPECT_EQ(NameToEncodeType(u"not"), -1);
    EXPECT_EQ(NameToEncodeType(u"quenza"), -1);
}

TEST(CompressionLevelTexts, RoundTripAndRaiseForNonIntegers) {
    EXPECT_EQ(CompressionLevelToText(5), "5");
    EXPECT_EQ(CompressionLevelToText(-1), "-1");
    EXPECT_EQ(TextToCompressionLevel("3"), 3);
    // A leading dollar sign is accepted as part of the number.
    EXPECT_EQ(TextToCompressionLevel("$5"), 5);
    EXPECT_EQ(TextToCompressionLevel(CompressionLevelToText(-7)), -7);
    EXPECT_THROW(TextToCompressionLevel("five"), std::invalid_argument);
    // Empty text raises too, rather than standing for a default level.
    EXPECT_THROW(TextToCompressionLevel(""), std::invalid_argument);
}

TEST(GetFileLastWriteTime, LeavesTheTimeAloneWhenNothingMatches) {
    // Marker values that show whether a failed lookup wrote to the output.
    LB_FileTime time{1, 2};
    EXPECT_FALSE(GetFileLastWriteTime(u"/no/such/file", time));
    EXPECT_EQ(time.low, 1u);
    EXPECT_EQ(time.high, 2u);
    // A folder is a directory entry too; its time is after 2000-01-01 (0x01BF53EB256D4000).
    // (Not a root folder: on Windows that has no directory entry to search for.)
    const TempDir folder;
    ASSERT_TRUE(GetFileLastWriteTime(platform::utf8ToUtf16(folder.path().string()), time));
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    EXPECT_GT(uint64_t{time.high} << 32 | time.low, 0x01BF53EB256D4000ull);
}

}  // namespace
}  // namespace lumbra::test
