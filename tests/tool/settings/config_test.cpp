// TConfig: the ini reading rules, defaults and clamps, and the choice by extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "common/plugin_folder.h"
#include "platform/utf16.h"
#include "tests/support/files.h"
#include "tests/support/in_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unopenable_file.h"
#include "tool/settings/config.h"

namespace lumbra::test {
namespace {

using brimforge::TConfig;

// Each test gets a new folder and a TConfig fresh from its constructor. Several loads within one
// test act on the same object, which is how the tests show that a read leaves nothing behind from
// the one before.
class ConfigTest : public ::testing::Test {
protected:
    TempDir dir;
    TConfig config;

    std::u16string path() const { return platform::utf8ToUtf16((dir / "brimforge.ini").string()); }

    // A failed ASSERT in a helper returns from the helper only; the test that called it is marked
    // as failed but runs on.
    void load(const std::string& text) {
        writeFile(dir / "brimforge.ini", text);
        ASSERT_TRUE(config.LoadFromFile(path()));
    }

    std::pair<int32_t, int32_t> lookup(std::u16string_view ext) const {
        // Both start at -2, a value that none of the expected results has, so an output that
        // LookupEncodeSetting failed to set would show up.
        int32_t type = -2, level = -2;
        config.LookupEncodeSetting(u"ignored", ext, type, level);
        return {type, level};
    }
};

// One key under [General] and the value it should end up as. The field is read through a function
// returning int64_t, so flags and numbers fit the same table.
struct IntegerSettingCase {
    friend void PrintTo(const IntegerSettingCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string general;  // lines of [General]
    std::function<int64_t(const TConfig&)> field;
    int64_t expected;
};

// ConfigTest already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class IntegerSettingTest : public ConfigTest, public ::testing::WithParamInterface<IntegerSettingCase> {};

TEST_P(IntegerSettingTest, ReadsConvertsAndClamps) {
    // An empty general part leaves just the section header, which is how the rows for a missing
    // key reach the default.
    load("[General]\n" + GetParam().general);
    EXPECT_EQ(GetParam().field(config), GetParam().expected);
}

// A flag converts to 0 or 1, so the values 2 and -1 in the file both read back as 1.
const auto confirmExit = [](const TConfig& c) -> int64_t { return c.EnableConfirmExit; };
const auto maxFiles = [](const TConfig& c) -> int64_t { return c.MaxFileCount; };
const auto defaultType = [](const TConfig& c) -> int64_t { return c.DefaultEncodeType; };
const auto defaultLevel = [](const TConfig& c) -> int64_t { return c.DefaultCompressionLevel; };
const auto quenzaLevel = [](const TConfig& c) -> int64_t { return c.QuenzaCompressionLevel; };
const auto fennickLevel = [](const TConfig& c) -> int64_t { return c.FennickCompressionLevel; };
const auto buildThreads = [](const TConfig& c) -> int64_t { return c.BuildThreads; };

// A number may be decimal or hexadecimal with 0x or $, so $1f is 31. A readable number outside the
// range is clamped: type 7 becomes 3 and level 9 becomes 5. Text that is no number, or one too big
// such as 99999999999, gives the default of 200 and not the nearest limit. Of two equal keys the
// later one wins.
INSTANTIATE_TEST_SUITE_P(
    Keys, IntegerSettingTest,
    ::testing::Values(
        IntegerSettingCase{"ExitOff", "EnableConfirmExit=0", confirmExit, 0},
        IntegerSettingCase{"ExitTwo", "EnableConfirmExit=2", confirmExit, 1},
        IntegerSettingCase{"ExitMinusOne", "EnableConfirmExit=-1", confirmExit, 1},
        IntegerSettingCase{"ExitWord", "EnableConfirmExit=no", confirmExit, 1},
        IntegerSettingCase{"ExitEmpty", "EnableConfirmExit=", confirmExit, 1},
        IntegerSettingCase{"ExitHexZero", "EnableConfirmExit=$0", confirmExit, 0},
        IntegerSettingCase{"MaxNegative", "MaxFileCount=-5", maxFiles, 0},
        IntegerSettingCase{"MaxMillion", "MaxFileCount=1000000", maxFiles, 1000000},
        IntegerSettingCase{"MaxHex", "MaxFileCount=0x10", maxFiles, 16},
        IntegerSettingCase{"MaxDollarHex", "MaxFileCount=$1f", maxFiles, 31},
        IntegerSettingCase{"MaxMissing", "", maxFiles, 200},
        IntegerSettingCase{"MaxTooBig", "MaxFileCount=99999999999", maxFiles, 200},
        IntegerSettingCase{"MaxTwice", "MaxFileCount=3\nMaxFileCount=4", maxFiles, 4},
        IntegerSettingCase{"MaxOtherCase", "maxfilecount = 7 ", maxFiles, 7},
        IntegerSettingCase{"TypeSeven", "DefaultEncodeType=7", defaultType, 3},
        IntegerSettingCase{"TypeMinusTwo", "DefaultEncodeType=-2", defaultType, 0},
        IntegerSettingCase{"LevelNine", "DefaultCompressionLevel=9", defaultLevel, 5},
        IntegerSettingCase{"QuenzaMinus", "QuenzaCompressionLevel=-1", quenzaLevel, 0},
        IntegerSettingCase{"QuenzaDefault", "", quenzaLevel, 5},
        IntegerSettingCase{"FennickThree", "FennickCompressionLevel=3", fennickLevel, 3},
        IntegerSettingCase{"ThreadsMissing", "", buildThreads, 0},
        IntegerSettingCase{"ThreadsSeven", "BuildThreads=7", buildThreads, 7},
        IntegerSettingCase{"ThreadsNegative", "BuildThreads=-3", buildThreads, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The constructor's lists differ from what a read without a file gives: here txt belongs to
// ExtFennick, whereas after such a read the list is empty.
TEST_F(ConfigTest, ConstructorValuesHoldUntilTheFirstRead) {
    EXPECT_EQ(config.ExtFennick, (std::vector<std::u16string>{u"txt", u"bmp"}));
    // The stored entry is lower case and the question upper case, so the comparison has to ignore
    // case.
    EXPECT_EQ(lookup(u"TXT"), std::make_pair(2, 5));
    EXPECT_EQ(config.LumbraManagerPluginDirectory, u"LumbraManagerPlugin/");
}

TEST_F(ConfigTest, AMissingFileGivesEveryDefaultAndEmptyLists) {
    // Neither the default nor a value from a file, so the 200 below proves that the read reset the
    // field and did not just leave it alone.
    config.MaxFileCount = 3;
    ASSERT_TRUE(config.LoadFromFile(platform::utf8ToUtf16((dir / "none.ini").string())));
    EXPECT_EQ(config.MaxFileCount, 200);
    EXPECT_TRUE(config.ExtFennick.empty());
    // With the lists emptied, txt falls through to the default type and level, where the
    // constructor's lists gave 2 and 5.
    EXPECT_EQ(lookup(u"txt"), std::make_pair(0, 0));
}

TEST_F(ConfigTest, AFolderInPlaceOfTheFileReadsAsNoFile) {
    std::filesystem::create_directory(dir / "brimforge.ini");
    EXPECT_TRUE(config.LoadFromFile(path()));
    EXPECT_EQ(config.MaxFileCount, 200);
}

// The exception has to come before the first field is assigned, so a caller that catches it still
// holds its former settings.
TEST_F(ConfigTest, AFileThatCannotBeOpenedRaisesBeforeAnythingChanges) {
    writeFile(dir / "brimforge.ini", "[General]\nMaxFileCount=1\n");
    config.MaxFileCount = 9;
    const UnopenableFile unopenable(dir / "brimforge.ini");
    // Checks the precondition: if the file could still be opened on this system, the test would
    // prove nothing.
    ASSERT_FALSE(std::ifstream(dir / "brimforge.ini").is_open());
    EXPECT_THROW(config.LoadFromFile(path()), brimforge::FileReadError);
    // A 1 here would mean that the file was read, and a 200 that the fields were reset before the
    // failure.
    EXPECT_EQ(config.MaxFileCount, 9);
}

// An empty value is a value and does not bring back the default folder name. Blanks around the
// text are trimmed, while the trailing slash and the letters outside ASCII stay as written.
TEST_F(ConfigTest, ThePluginDirectoryIsTakenUnchangedEvenWhenEmpty) {
    load("[General]\nLumbraManagerPluginDirectory=\n");
    EXPECT_EQ(config.LumbraManagerPluginDirectory, u"");
    load("[General]\nLumbraManagerPluginDirectory= ../プラグイン/ \n");
    EXPECT_EQ(config.LumbraManagerPluginDirectory, u"../プラグイン/");
}

// The plug-in folder never defaults to the current folder: a relative value belongs to the
// settings file's folder, and without one the program's own plug-in folder serves.
struct PluginDirectoryCase {
    friend void PrintTo(const PluginDirectoryCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::optional<std::string> general;  // the settings file's [General] lines; nullopt: no file
    std::string expected;                // "<settings>/" stands for the settings file's folder
};

class PluginDirectoryTest : public ConfigTest, public ::testing::WithParamInterface<PluginDirectoryCase> {};

TEST_P(PluginDirectoryTest, IsTakenFromTheSettingsFolderOrTheProgram) {
    // The conf folder is created only for cases that have a file, so in the other case the
    // settings file's folder is missing as well.
    const std::filesystem::path settings = dir / "conf" / "brimforge.ini";
    if (GetParam().general) {
        std::filesystem::create_directory(dir / "conf");
        writeFile(settings, "[General]\n" + *GetParam().general);
    }
    // Also true when there is no file, since a missing settings file just means the defaults.
    ASSERT_TRUE(config.LoadFromFile(platform::utf8ToUtf16(settings.string())));

    std::u16string expected = platform::utf8ToUtf16(GetParam().expected);
    const std::u16string settingsMarker = u"<settings>/";
    if (expected.starts_with(settingsMarker)) {
        // The folder as the file's path names it, its own separator included.
        expected.replace(0, settingsMarker.size(), platform::utf8ToUtf16((dir / "conf" / "").string()));
    }
    if (expected == u"<program>") {
        // The test program has no plug-ins beside it: the installed folder, found from it.
        const auto own = lumbra::programPluginDirectory();
        // Has to be fatal, as the optional is dereferenced in the lines below.
        ASSERT_TRUE(own.has_value());
        EXPECT_TRUE(lumbra::isAbsolutePath(*own));
        // Only the end is compared, because where the tree lies depends on the machine.
        EXPECT_TRUE(own->ends_with(platform::utf8ToUtf16(LUMBRA_TEST_PLUGINDIR_FROM_BIN)));
        expected = *own;
    }
    // PluginDirectory gives the resolved folder, whereas the field LumbraManagerPluginDirectory
    // keeps the text from the file.
    EXPECT_EQ(config.PluginDirectory(), expected);
}

// The value is appended to the settings file's folder as text and is not normalised, so "./" and
// "../p/" remain visible in the result. An empty value and an absent key differ: the first gives
// the settings file's folder, the second the program's plug-in folder.
INSTANTIATE_TEST_SUITE_P(
    Config, PluginDirectoryTest,
    ::testing::Values(
        PluginDirectoryCase{"RelativeToTheSettingsFolder", "LumbraManagerPluginDirectory=plugs/\n", "<settings>/plugs/"},
        PluginDirectoryCase{"DotIsTheSettingsFolder", "LumbraManagerPluginDirectory=./\n", "<settings>/./"},
        PluginDirectoryCase{"EmptyIsTheSettingsFolder", "LumbraManagerPluginDirectory=\n", "<settings>/"},
        PluginDirectoryCase{"UpwardsFromTheSettingsFolder", "LumbraManagerPluginDirectory=../p/\n", "<settings>/../p/"},
        PluginDirectoryCase{"KeyAbsent", "MaxFileCount=3\n", "<program>"},
        PluginDirectoryCase{"NoSettingsFile", std::nullopt, "<program>"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// What leads to one place whatever the current folder differs: on Windows a drive and a
// separator, "\\p" and "D:p" depending on the current drive's folders; elsewhere a leading
// separator, and "D:\\p\\" is a name like any other.
const PluginDirectoryCase kSystemCases[] = {
#if defined(_WIN32)
    {"AbsoluteUnchanged", "LumbraManagerPluginDirectory=D:\\p\\\n", "D:\\p\\"},
    {"DriveRelativeFromTheSettingsFolder", "LumbraManagerPluginDirectory=D:p\\\n", "<settings>/p\\"},
    {"RootRelativeFromTheSettingsFolder", "LumbraManagerPluginDirectory=/opt/p/\n", "<settings>/opt/p/"},
#else
    {"AbsoluteUnchanged", "LumbraManagerPluginDirectory=/opt/p/\n", "/opt/p/"},
    {"DriveIsANameHere", "LumbraManagerPluginDirectory=D:\\p\\\n", "<settings>/D:\\p\\"},
    {"DriveRelativeIsANameHere", "LumbraManagerPluginDirectory=D:p\\\n", "<settings>/D:p\\"},
#endif
};
// A second suite on the same test, because the expected folders here depend on the system the
// tests are built for.
INSTANTIATE_TEST_SUITE_P(SystemRules, PluginDirectoryTest, ::testing::ValuesIn(kSystemCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ConfigTest, ASettingsFileNamedWithoutAFolderKeepsItsDirectoryRelative) {
    // "-ini brimforge.ini" names a file in the current folder: its plug-ins lie there too.
    writeFile(dir / "brimforge.ini", "[General]\nLumbraManagerPluginDirectory=plugs/\n");
    // The lambda keeps the change of current folder as short as the read itself. PluginDirectory
    // is asked only after it has ended.
    const bool loaded = [&] {
        const InFolder inside(dir.path());
        return config.LoadFromFile(u"brimforge.ini");
    }();
    ASSERT_TRUE(loaded);
    // The settings path has no folder part to put in front, so the value comes back relative, just
    // as it was written.
    EXPECT_EQ(config.PluginDirectory(), u"plugs/");
}

// The second read finds no file. If the folder from the first one survived it, plugs/ would still
// be in use although no settings name it.
TEST_F(ConfigTest, EachReadDecidesTheFolderAnew) {
    load("[General]\nLumbraManagerPluginDirectory=plugs/\n");
    ASSERT_TRUE(config.LoadFromFile(platform::utf8ToUtf16((dir / "missing.ini").string())));
    EXPECT_EQ(config.PluginDirectory(), lumbra::programPluginDirectory());
}

// A plug-in folder that depends on the current folder or drive is taken relative to the
// settings file's folder, under either system's rules.
TEST(AbsolutePath, OnlyAPathThatLeadsToOnePlaceIsTakenAsItIs) {
    using lumbra::PathRules;
    // The expected results under both sets of rules. A column that repeats the directory unchanged
    // also says that the path counts as absolute there.
    struct Case {
        std::u16string_view directory;
        std::u16string_view windows;  // what a settings file in C:\conf\ names
        std::u16string_view posix;    // what one in /conf/ names
    };
    // Under the Windows rules a drive without a separator and a lone leading separator are
    // stripped before joining: "c:x" leaves "x", and "D:" leaves nothing but the settings folder.
    // A drive has to be a letter, so "1:/" and ":x" are joined whole as ordinary names.
    const Case cases[] = {
        {u"C:\\x", u"C:\\x", u"/conf/C:\\x"},
        {u"z:/x", u"z:/x", u"/conf/z:/x"},
        {u"\\\\server\\p", u"\\\\server\\p", u"\\\\server\\p"},
        {u"//server/p", u"//server/p", u"//server/p"},
        {u"/a", u"C:\\conf\\a", u"/a"},                 // the current drive's root
        {u"\\a\\b", u"C:\\conf\\a\\b", u"\\a\\b"},
        {u"c:x", u"C:\\conf\\x", u"/conf/c:x"},         // drive C's current folder
        {u"D:", u"C:\\conf\\", u"/conf/D:"},
        {u"D:..\\p", u"C:\\conf\\..\\p", u"/conf/D:..\\p"},
        {u"", u"C:\\conf\\", u"/conf/"},
        {u"plugs/", u"C:\\conf\\plugs/", u"/conf/plugs/"},
        {u"1:/", u"C:\\conf\\1:/", u"/conf/1:/"},
        {u":x", u"C:\\conf\\:x", u"/conf/:x"},
    };
    for (const Case& c : cases) {
        const std::string name = platform::utf16ToUtf8(c.directory);
        // The rules are passed in and not taken from the system, so both columns are checked
        // wherever the test runs.
        EXPECT_EQ(lumbra::pluginDirectoryNamedBy(u"C:\\conf\\brimforge.ini", c.directory, PathRules::windows),
                  c.windows) << name;
        EXPECT_EQ(lumbra::pluginDirectoryNamedBy(u"/conf/brimforge.ini", c.directory, PathRules::posix), c.posix)
            << name;
        // Derived from the same table: "/a" turns into C:\conf\a under the Windows rules and is
        // therefore not absolute, but stays "/a" under the others and is.
        EXPECT_EQ(lumbra::isAbsolutePath(c.directory, PathRules::windows), c.windows == c.directory) << name;
        EXPECT_EQ(lumbra::isAbsolutePath(c.directory, PathRules::posix), c.posix == c.directory) << name;
    }
}

TEST_F(ConfigTest, SectionsAndKeysFollowTheReadingRules) {
    // Of two sections with the same name the last one counts, with case and the blanks inside the
    // brackets ignored. A lone CR ends a line just as LF and CR LF do; otherwise
    // EnableConfirmNew=0 would become part of the value before it.
    load(
        "MaxFileCount=1\n"               // before any section: ignored
        "[general]\nMaxFileCount=2\n"    // an earlier section of the same name is not seen
        "\t[ GENERAL ]  \r\n"
        "; MaxFileCount=3\n"
        "MaxFileCount\n"                 // no "=": no key
        "  MAXFILECOUNT  =  4  \r"
        "EnableConfirmNew=0\n");
    EXPECT_EQ(config.MaxFileCount, 4);
    EXPECT_FALSE(config.EnableConfirmNew);
    // No line mentions this key, so it shows the default of a flag and that its neighbour's 0 did
    // not spill over.
    EXPECT_TRUE(config.EnableConfirmDelete);
}

// Only the part before the equals sign counts, trimmed and with its case kept; "anything" is
// dropped. The raw line, the blank line and the comment together leave just one empty entry. The
// same extension may stand in two lists, since reading does not compare them.
TEST_F(ConfigTest, ExtensionListsTakeTheKeyOfEveryLine) {
    load("[ExtQuenza]\ntxt=\n  dat = anything\nraw\n\n; comment\n[ExtNot]\nbin=\nDAT=\n");
    EXPECT_EQ(config.ExtQuenza, (std::vector<std::u16string>{u"txt", u"dat", u""}));
    EXPECT_EQ(config.ExtNot, (std::vector<std::u16string>{u"bin", u"DAT"}));
    EXPECT_TRUE(config.ExtStore.empty());
    EXPECT_TRUE(config.ExtFennick.empty());
}

// The list that holds the extension decides the type: 0 for ExtStore, 1 for ExtQuenza, 2 for
// ExtFennick and 3 for ExtNot. Only types 1 and 2 have a level setting of their own.
TEST_F(ConfigTest, LookupFollowsTheFixedOrderOfTheLists) {
    load(
        "[General]\nQuenzaCompressionLevel=3\nDefaultEncodeType=1\nDefaultCompressionLevel=4\n"
        "[ExtNot]\nbin=\nwav=\n[ExtStore]\nwav=\n[ExtQuenza]\ntxt=\n=\n[ExtFennick]\nbmp=\n");
    EXPECT_EQ(lookup(u"wav"), std::make_pair(0, 0));  // Store comes before Not
    EXPECT_EQ(lookup(u"TXT"), std::make_pair(1, 3));
    EXPECT_EQ(lookup(u""), std::make_pair(1, 3));     // the empty entry matches no extension
    // The file sets no Fennick level, so the default of 5 applies and not the
    // DefaultCompressionLevel of 4.
    EXPECT_EQ(lookup(u"bmp"), std::make_pair(2, 5));
    EXPECT_EQ(lookup(u"bin"), std::make_pair(3, 0));
    // The two default settings are used only when no list holds the extension.
    EXPECT_EQ(lookup(u"zip"), std::make_pair(1, 4));  // defaults
}

// The configured level 4 is overridden by the type: 3 comes back with level 0.
TEST_F(ConfigTest, StoreAndNotAsDefaultTypesAlwaysGetLevelZero) {
    load("[General]\nDefaultEncodeType=3\nDefaultCompressionLevel=4\n");
    EXPECT_EQ(lookup(u"zip"), std::make_pair(3, 0));
}

TEST_F(ConfigTest, EachReadReplacesAllListsAndFields) {
    load("[General]\nMaxFileCount=5\n[ExtNot]\nbin=\n");
    // This file has neither [General] nor [ExtNot], so a read that only touched what it found
    // would leave the 5 and the old bin entry in place.
    load("[ExtStore]\nbin=\n");
    EXPECT_EQ(config.MaxFileCount, 200);
    EXPECT_TRUE(config.ExtNot.empty());
    // The extension has moved from ExtNot to ExtStore, so its type changes from 3 to 0.
    EXPECT_EQ(lookup(u"bin"), std::make_pair(0, 0));
}

TEST_F(ConfigTest, FilesInTheArchiveCodePageAndWithAByteOrderMarkAreRead) {
    // The three bytes in front are the UTF-8 byte order mark. If they stayed, the first line would
    // not begin with a bracket, the section would be missed and the default of 200 would come
    // back.
    writeFile(dir / "brimforge.ini", "\xEF\xBB\xBF[General]\nMaxFileCount=8\n");
    ASSERT_TRUE(config.LoadFromFile(path()));
    EXPECT_EQ(config.MaxFileCount, 8);
    // "[ExtNot]\nテキ=" with the key in CP932.
    writeFile(dir / "brimforge.ini", "[ExtNot]\n\x83\x65\x83\x4C=\n");
    ASSERT_TRUE(config.LoadFromFile(path()));
    // The key starts with byte 83, which cannot begin a UTF-8 sequence, so the text has to be read
    // in the archive code page, where the four bytes make two characters.
    EXPECT_EQ(config.ExtNot, std::vector<std::u16string>{u"テキ"});
}

}  // namespace
}  // namespace lumbra::test
