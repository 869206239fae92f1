// The real build/bin/brimforge on temporary folders: the archive it writes (read back by the
// tests' own reader), what it says on standard error, and its exit code.
//
// On Windows every message of the command-line mode is a modal box that waits for an answer no
// test can give, so there only the cases in which the program says nothing run here; what it
// says, and what it does after each answer, is tested in-process with scripted answers
// (silent_mode_test, build_archive_test). A run that does not end in time fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/child_process.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tests/support/archive_reader.h"
#include "tests/support/build_paths.h"
#include "tests/support/files.h"
#include "tests/support/planted_plugin.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

const std::string kBinDir = buildPath(LUMBRA_TEST_BIN_DIR);
const std::string kProgram = kBinDir + "brimforge";
constexpr int kTimeoutSeconds = 60;

#ifdef _WIN32
constexpr bool kMessagesWaitForAnAnswer = true;
#else
constexpr bool kMessagesWaitForAnAnswer = false;
#endif
#define SKIP_WHERE_MESSAGES_WAIT()                                                          \
    if (kMessagesWaitForAnAnswer)                                                           \
    GTEST_SKIP() << "the program's messages are modal boxes here; silent_mode_test shows them " \
                    "in-process"
const std::string kPluginDir = buildPath(LUMBRA_TEST_PLUGIN_DIR);

// The texts the program prints, as "caption: text" lines.
const std::string kListFailed =
    "エラー: リストファイルの読み込みに失敗しました。ファイルパス指定とファイルの内容を確認してください。\n";
const std::string kPluginFailed =
    "エラー: プラグインの読み込みに失敗しました。設定と作業ディレクトリを確認してください。\n";
const std::string kBuildFailed = "エラー: Lumbra の作成に失敗しました。アプリケーションを終了します。\n";
const std::string kUnsupported =
    "エラー: サポートしていないエンコード方式が指定されています。\nLumbra の作成を中止します。\n";
const std::string kWriteFailed = "エラー: ファイルの書き込みに失敗しました。\nLumbra の作成を中止します。\n";
const std::string kNoWindow = "brimforge: the main window cannot be opened here; nothing was built.\n";
const std::string kAddFailedText =
    "ファイルを追加できません。\nファイル名が 21+3 文字になっていないか、既に同じファイル名のものが追加されています。\n";

// The English lines that the program adds to its messages on a Linux console. The Windows
// program's messages are boxes, and it adds none.
std::string notes(std::initializer_list<std::string> lines) {
    std::string text;
#ifndef _WIN32
    for (const std::string& line : lines) text += "brimforge: " + line + "\n";
#else
    static_cast<void>(lines);
#endif
    return text;
}

// What the window says where it cannot open: the Qt window finds no display.
#ifdef LUMBRA_TEST_QT_WINDOW
const std::string kNoDisplay = notes({"no display was found (DISPLAY and WAYLAND_DISPLAY are unset or empty)"});
#else
const std::string kNoDisplay;
#endif
const std::string kHowToBuild = notes(
    {"to build without a window: brimforge -list FILE [-out ARCHIVE] [-ini SETTINGS] (brimforge --help shows "
     "the list file's fields)"});

std::string packed(int done, int lines) {
    return notes({"packed " + std::to_string(done) + " of " + std::to_string(lines) + " list lines"});
}

// A file time with every digit down to 100 ns in use (2023-05-06 07:08:09.1234567 UTC).
constexpr uint64_t kSourceFileTime = 133277812891234567ull;

Bytes inverted(Bytes bytes) {
    for (auto& b : bytes) b = static_cast<uint8_t>(~b);
    return bytes;
}

class BrimforgeProgramTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { writeSettings(""); }

    // Settings with the built plug-ins and the given extra lines of section General.
    void writeSettings(const std::string& general, const std::string& sections = "") {
        writeFile(dir / "brimforge.ini",
                  "[General]\nLumbraManagerPluginDirectory=" + kPluginDir + "\n" + general + sections);
    }

    void writeList(const std::string& lines) { writeFile(dir / "list.txt", lines); }

    platform::ChildProcessResult run(std::vector<std::string> arguments,
                                     std::vector<std::pair<std::string, std::string>> environment = {}) {
        // Where the program falls back to its window, none may open, whatever display the
        // test itself runs under.
        environment.insert(environment.end(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
        return runProgram({kProgram, std::move(arguments), dir.path(), std::move(environment)});
    }

    static platform::ChildProcessResult runProgram(platform::ChildProcessRequest request) {
        request.timeoutSeconds = kTimeoutSeconds;
        auto result = platform::runChildProcess(request);
        if (!result) throw std::runtime_error("cannot start " + kProgram);
        EXPECT_FALSE(result->timedOut) << kProgram << " did not end within " << kTimeoutSeconds
                                       << " s: is a message box waiting for an answer?";
        return *result;
    }

    platform::ChildProcessResult build(std::vector<std::pair<std::string, std::string>> environment = {}) {
        return run({"-list", "list.txt", "-ini", "brimforge.ini"}, std::move(environment));
    }

    Archive archive(const std::string& name = "song.pak") { return readArchive(readFile(dir / name)); }
};

TEST_F(BrimforgeProgramTest, BuildsEveryAcceptedLineInListOrderWithOnlyTheClosingLine) {
    const Bytes text = bytesOf("hello, archive\n");
    const Bytes binary = randomBytes(5000, 7);
    writeFile(dir / "hello.txt", text);
    ASSERT_TRUE(platform::setLastWriteTime(platform::utf8ToUtf16((dir / "hello.txt").string()), kSourceFileTime));
    writeFile(dir / "noise.bin", binary);
    fs::create_directory(dir / "sub.d");
    writeFile(dir / "sub.d" / "plain", text);
    writeList(
        "hello.txt,greeting,txt,0,0,0\n"
        "noise.bin,,,3,0,0\n"
        "sub.d/plain,,,-1,3,0\n");

    const auto result = build();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, packed(3, 3));
    const Archive written = archive();
    ASSERT_EQ(written.entries.size(), 3u);
    const auto& [greeting, noise, plain] = std::tie(written.entries[0], written.entries[1], written.entries[2]);
    EXPECT_EQ(greeting.name, "greeting");
    EXPECT_EQ(greeting.ext, "txt");
    EXPECT_EQ(greeting.encodeType, 0);
    EXPECT_EQ(greeting.stored, text);
    EXPECT_EQ(greeting.decodedSize, text.size());
    EXPECT_EQ(greeting.crcFlag, 1);
    EXPECT_EQ(greeting.lastWriteTime, kSourceFileTime);
    EXPECT_EQ(noise.name, "noise");
    EXPECT_EQ(noise.ext, "bin");
    EXPECT_EQ(noise.encodeType, 3);
    EXPECT_EQ(noise.stored, inverted(binary));
    // A dot in a folder name makes no extension; type -1 takes the default, Store.
    EXPECT_EQ(plain.name, "plain");
    EXPECT_EQ(plain.ext, "");
    EXPECT_EQ(plain.encodeType, 0);
    EXPECT_EQ(plain.stored, text);
}

TEST_F(BrimforgeProgramTest, EmptyAndPreEncodedFilesAreStoredAsTheyAre) {
    writeFile(dir / "empty.dat", Bytes{});
    const Bytes already = randomBytes(33, 3);
    writeFile(dir / "done.not", already);
    writeList("empty.dat,,,0,0,0\ndone.not,,,3,0,1\n");

    const auto result = build();

    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const Archive written = archive();
    ASSERT_EQ(written.entries.size(), 2u);
    EXPECT_EQ(written.entries[0].storedSize, 0u);
    EXPECT_EQ(written.entries[0].crc, 0xFFFF);
    EXPECT_EQ(written.entries[1].dataOffset, 0u);
    EXPECT_EQ(written.entries[1].stored, already);
    EXPECT_EQ(written.entries[1].decodedSize, already.size());
    EXPECT_EQ(written.dataAreaSize, 48u);
}

TEST_F(BrimforgeProgramTest, QuotedPathsKeepBlanksCommasQuotesAndNonAsciiCharacters) {
    fs::create_directory(dir / "my files");
#ifdef _WIN32
    // Windows allows no double quote in a file name.
    writeFile(dir / "my files" / "a, b.txt", "x");
    const std::string quotedName = "\"my files/a, b.txt\"";
#else
    writeFile(dir / "my files" / "a, \"b\".txt", "x");
    const std::string quotedName = "\"my files/a, \"\"b\"\".txt\"";
#endif
    writeFile(dir / "my files" / utf8Path("歌詞.txt"), "y");
    writeList(quotedName + ",ab,txt,0,0,0\n"
              "\"my files/歌詞.txt\",,,0,0,0\n");

    const auto result = build();

    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const Archive written = archive();
    ASSERT_EQ(written.entries.size(), 2u);
    EXPECT_EQ(written.entries[0].stored, bytesOf("x"));
    EXPECT_EQ(written.entries[1].name, "\x89\xCC\x8E\x8C");  // 歌詞 in CP932
    EXPECT_EQ(written.entries[1].ext, "txt");
}

TEST_F(BrimforgeProgramTest, EntryNamesAreMeasuredAndStoredInTheChosenCodePage) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "f", "z");
    // Ten double-byte characters and one letter fill 21 bytes in CP932; eleven are too many.
    const std::string ten = "あいうえおかきくけこ";
    writeList("f," + ten + "a,,0,0,0\nf," + ten + "さ,,0,0,0\nf,€,,0,0,0\n");

    const auto cp932 = build();
    ASSERT_EQ(cp932.exitCode, 0) << cp932.standardError;
    ASSERT_EQ(archive().entries.size(), 1u);
    EXPECT_EQ(archive().entries[0].name.size(), 21u);
    EXPECT_NE(cp932.standardError.find("[" + ten + "さ][] f: " + kAddFailedText), std::string::npos);
    EXPECT_NE(cp932.standardError.find("[€][] f: " + kAddFailedText), std::string::npos);

    // In UTF-8 each of these characters takes three bytes: only the euro sign fits.
    const auto utf8 = build({{"LUMBRA_CODEPAGE", "UTF-8"}});
    ASSERT_EQ(utf8.exitCode, 0) << utf8.standardError;
    ASSERT_EQ(archive().entries.size(), 1u);
    EXPECT_EQ(archive().entries[0].name, "€");
}

// With a code page that does not exist every name would be refused as too long; the program
// says what is wrong instead, in the command-line mode and where its window would open.
TEST_F(BrimforgeProgramTest, AnUnknownCodePageIsSaidAndNothingIsBuilt) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the process's ANSI code page is the archive code page";
#endif
    writeFile(dir / "a.txt", "a");
    writeList("a.txt,,,0,0,0\n");
    const std::string said = "brimforge: LUMBRA_CODEPAGE names \"NO-SUCH-CODE-PAGE\", which is not an "
                             "encoding this system knows";
    for (const auto& result : {build({{"LUMBRA_CODEPAGE", "NO-SUCH-CODE-PAGE"}}),
                               run({}, {{"LUMBRA_CODEPAGE", "NO-SUCH-CODE-PAGE"}})}) {
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.standardError.rfind(said, 0), 0u) << result.standardError;
        EXPECT_FALSE(fs::exists(dir / "song.pak"));
    }
}

TEST_F(BrimforgeProgramTest, AListFileThatIsNotUtf8IsReadInTheArchiveCodePage) {
    writeFile(dir.path() / utf8Path("歌詞.txt"), "y");
    // "歌詞.txt,,,0,0,0" in CP932.
    writeList("\x89\xCC\x8E\x8C.txt,,,0,0,0\r\n");

    const auto result = build();

    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(archive().entries.at(0).name, "\x89\xCC\x8E\x8C");
}

TEST_F(BrimforgeProgramTest, RejectedLinesAreReportedAndTheRestIsBuilt) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "a.txt", "a");
    writeFile(dir / "b.txt", "b");
    fs::create_directory(dir / "folder.txt");
    writeList(
        "a.txt,,,0,0,0\n"
        "a.txt has blanks,,,0,0,0\n"         // eight fields
        "missing.txt,,,0,0,0\n"              // silently skipped
        "folder.txt,,,0,0,0\n"               // a folder is no file
        "b.txt,abcdefghijklmnopqrstuv,,0,0,0\n"  // 22-byte name
        "b.txt,A,TXT,0,0,0\n"                // duplicate of a.txt in other case
        "\n   \n"
        "b.txt,,,0,0,0\n");

    const auto result = build();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError,
              "警告: 次の行は無視されます\na.txt has blanks,,,0,0,0\n" +
                  notes({"list line 2 skipped: 8 fields instead of 6",
                         "list line 3 skipped: \"missing.txt\" does not exist or is no file",
                         "list line 4 skipped: \"folder.txt\" does not exist or is no file"}) +
                  "[abcdefghijklmnopqrstuv][] b.txt: " + kAddFailedText +
                  notes({"list line 5 skipped: name \"abcdefghijklmnopqrstuv\" and extension \"\" do "
                         "not fit 21 and 3 bytes in the archive code page"}) +
                  "[A][TXT] b.txt: " + kAddFailedText +
                  notes({"list line 6 skipped: name \"A\" and extension \"TXT\" are taken by list line 1 "
                         "(case is ignored)"}) +
                  packed(2, 7));
    const Archive written = archive();
    ASSERT_EQ(written.entries.size(), 2u);
    EXPECT_EQ(written.entries[1].stored, bytesOf("b"));
}

// Paths and names from the list reach the terminal escaped, in the messages and in the notes;
// the archive holds the names as the list gives them.
TEST_F(BrimforgeProgramTest, PathsAndNamesThatWouldActOnATerminalArePrintedEscaped) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "bell\x07.txt", "b");
    writeFile(dir / "x.txt", "x");
    // Unquoted, a control character parts fields as a blank does.
    writeList(
        "\"gone\x1b[31m.txt\",,,0,0,0\n"
        "\"bell\x07.txt\",\"\x1b[1mname\",txt,0,0,0\n"
        "a\x1b[2Jb,1\n"
        "x.txt,\"\x1b[5m01234567890123456789\",txt,0,0,0\n");

    const auto result = build();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError,
              notes({"list line 1 skipped: \"gone\\x1b[31m.txt\" does not exist or is no file"}) +
                  "警告: 次の行は無視されます\na\\x1b[2Jb,1\n" +
                  notes({"list line 3 skipped: 3 fields instead of 6"}) +
                  "[\\x1b[5m01234567890123456789][txt] x.txt: " + kAddFailedText +
                  notes({"list line 4 skipped: name \"\\x1b[5m01234567890123456789\" and extension "
                         "\"txt\" do not fit 21 and 3 bytes in the archive code page"}) +
                  packed(1, 4));
    const Archive written = archive();
    ASSERT_EQ(written.entries.size(), 1u);
    EXPECT_EQ(written.entries[0].name, "\x1b[1mname");
    EXPECT_EQ(written.entries[0].stored, bytesOf("b"));
}

// -strict: a skipped line fails the build, even where every line was skipped (no window then).
TEST_F(BrimforgeProgramTest, StrictFailsOnAnySkippedLineAndKeepsTheOldArchive) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "a.txt", "a");
    struct Case {
        const char* list;
        int exitCode;
        std::string standardError;
    };
    const std::string refused = "エラー: Lumbra の作成に失敗しました。アプリケーションを終了します。\n";
    const std::string missing = notes({"list line 2 skipped: \"missing.txt\" does not exist or is no file"});
    for (const auto& [list, exitCode, standardError] : {
             Case{"a.txt,,,0,0,0\nmissing.txt,,,0,0,0\n", 1,
                  missing + refused + notes({"-strict: 1 list line was skipped, so nothing was written"}) + packed(0, 2)},
             Case{"\nmissing.txt,,,0,0,0\n", 1,
                  missing + refused + notes({"-strict: 1 list line was skipped, so nothing was written"}) + packed(0, 1)},
             Case{"a.txt,,,0,0,0\n\n", 0, packed(1, 1)}}) {
        SCOPED_TRACE(list);
        writeFile(dir / "song.pak", "old");
        writeList(list);

        const auto result = run({"-list", "list.txt", "-ini", "brimforge.ini", "-strict"});

        EXPECT_EQ(result.exitCode, exitCode);
        EXPECT_EQ(result.standardError, standardError);
        if (exitCode != 0) {
            EXPECT_EQ(readFile(dir / "song.pak"), bytesOf("old"));
        } else {
            EXPECT_EQ(archive().entries.size(), 1u);
        }
    }
}

TEST_F(BrimforgeProgramTest, WarningsOnAddFailureCanBeSwitchedOff) {
    writeSettings("EnableWarningOnAddFailed=0\n");
    writeFile(dir / "a.txt", "a");
    writeList("a.txt,,,0,0,0\na.txt,,,0,0,0\n");

    const auto result = build();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError,
              notes({"list line 2 skipped: name \"a\" and extension \"txt\" are taken by list line 1 "
                     "(case is ignored)"}) +
                  packed(1, 2));
    EXPECT_EQ(archive().entries.size(), 1u);
}

TEST_F(BrimforgeProgramTest, ExtensionSettingsChooseTheEncodeType) {
    writeSettings("DefaultEncodeType=3\n", "[ExtStore]\ntxt=\n");
    writeFile(dir / "a.TXT", "a");
    writeFile(dir / "b.dat", "b");
    writeList("a.TXT,,,-1,0,0\nb.dat,,,-1,0,0\n");

    ASSERT_EQ(build().exitCode, 0);
    const Archive written = archive();
    EXPECT_EQ(written.entries.at(0).encodeType, 0);
    EXPECT_EQ(written.entries.at(1).encodeType, 3);
    EXPECT_EQ(written.entries.at(1).stored, inverted(bytesOf("b")));
}

// The file and the encode pair that no plug-in takes.
std::string unsupportedInA(const std::string& pair) {
    return notes({"no plug-in encodes type " + pair + ", which \"a.txt\" is to be packed with"});
}

struct FailedBuildCase {
    friend void PrintTo(const FailedBuildCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string listLine;
    std::string message;  // what the build says before its closing message
    std::string consoleNote;  // the line after it that names the file, where it names none
};

class FailedBuildTest : public BrimforgeProgramTest,
                        public ::testing::WithParamInterface<FailedBuildCase> {};

TEST_P(FailedBuildTest, SaysWhyExitsNonZeroAndLeavesAnExistingArchiveAlone) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "a.txt", "a");
    writeFile(dir / "song.pak", "old");
    writeList(GetParam().listLine);

    const auto result = build();

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError,
              GetParam().message + GetParam().consoleNote + kBuildFailed + packed(0, 1));
    EXPECT_EQ(readFile(dir / "song.pak"), bytesOf("old"));
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedBuildTest,
    ::testing::Values(
        FailedBuildCase{"Fennick", "a.txt,,,2,5,0\n", kUnsupported, unsupportedInA("2 (Fennick) at level 5")},
        // An empty level reads as -1 and becomes 5, which Store does not take.
        FailedBuildCase{"StoreWithEmptyLevel", "a.txt,,,0,,0\n", kUnsupported, unsupportedInA("0 (Store) at level 5")},
        FailedBuildCase{"UnknownType", "a.txt,,,9,0,0\n", kUnsupported, unsupportedInA("9 at level 0")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BrimforgeProgramTest, AnOutputFolderThatDoesNotExistFailsAtTheWrite) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "a.txt", "a");
    writeList("a.txt,,,0,0,0\n");

    const auto result = run({"-list", "list.txt", "-ini", "brimforge.ini", "-out", "nowhere/x.pak"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError,
              kWriteFailed + notes({"cannot write \"nowhere/x.pak\""}) + kBuildFailed + packed(0, 1));
}

TEST_F(BrimforgeProgramTest, ASourceOfFourGibibytesFailsLikeAnUnreadableFile) {
    SKIP_WHERE_MESSAGES_WAIT();
    {
        std::ofstream create(dir / "huge.bin");
    }
    fs::resize_file(dir / "huge.bin", uint64_t{1} << 32);  // sparse: takes no disk space
    writeList("huge.bin,,,0,0,0\n");

    const auto result = build();

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError,
              "エラー: huge.bin\nファイルを開けませんでした。\nLumbra の作成を中止します。\n" + kBuildFailed +
                  packed(0, 1));
    EXPECT_FALSE(fs::exists(dir / "song.pak"));
}

struct FallbackCase {
    friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::string> arguments;
    std::string firstMessage;  // before the closing note
    std::string consoleNotes;  // after it: why, and the list lines packed, once it was read
    std::string closingNote;   // after the window's: what to do instead
};

class FallbackTest : public BrimforgeProgramTest, public ::testing::WithParamInterface<FallbackCase> {};

// Where a window would open instead, this build has none: it says why and exits with 2.
TEST_P(FallbackTest, SaysWhyAndExitsWithoutAWindow) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "a.txt", "a");
    writeFile(dir / "bad.ini", "[General]\nLumbraManagerPluginDirectory=" + dir.prefix() + "none/\n");
    writeFile(dir / "rejected.txt", "missing.txt,,,0,0,0\n");
    writeList("a.txt,,,0,0,0\n");

    const auto result = run(GetParam().arguments);

    EXPECT_EQ(result.exitCode, 2);
    // The notes name the test's folder as {DIR}.
    std::string consoleNotes = GetParam().consoleNotes;
    for (size_t at = 0; (at = consoleNotes.find("{DIR}", at)) != std::string::npos;) {
        consoleNotes.replace(at, 5, dir.prefix());
    }
    EXPECT_EQ(result.standardError, GetParam().firstMessage + consoleNotes + kNoDisplay +
                                        GetParam().closingNote + kNoWindow);
    EXPECT_FALSE(fs::exists(dir / "song.pak"));
}

const std::string kUsage =
    "エラー: Usage: brimforge -list \"list.txt\" [-out \"song.pak\"] [-ini \"config.ini\"]\n\n"
    "パラメータ指定が不正です。\n通常起動に切り替えます。\n" +
    notes({"the arguments are not -list FILE [-out ARCHIVE] [-ini SETTINGS] [-strict] (brimforge --help shows them)"});


INSTANTIATE_TEST_SUITE_P(
    Fallbacks, FallbackTest,
    ::testing::Values(
        FallbackCase{"NoArguments", {}, "", "", kHowToBuild},
        FallbackCase{"DroppedFile", {"a.txt"}, kUsage, "", ""},
        FallbackCase{"DoubleDash", {"--list", "list.txt"}, kUsage, "", ""},
        FallbackCase{"ListWithoutValue", {"-list", "list.txt", "-list"}, kUsage, "", ""},
        FallbackCase{"MissingList", {"-list", "nothing.txt", "-ini", "brimforge.ini"}, kListFailed,
                     notes({"cannot read the list file \"nothing.txt\": No such file or directory"}), ""},
        FallbackCase{"ListIsAFolder", {"-list", ".", "-ini", "brimforge.ini"}, kListFailed,
                     notes({"cannot read the list file \".\": is a folder"}), ""},
        FallbackCase{"EveryLineRejected", {"-list", "rejected.txt", "-ini", "brimforge.ini"},
                     notes({"list line 1 skipped: \"missing.txt\" does not exist or is no file"}) + kListFailed,
                     notes({"the list file \"rejected.txt\" names no file that can be packed"}) + packed(0, 1), ""},
        FallbackCase{"NoPlugins", {"-list", "list.txt", "-ini", "bad.ini"}, kPluginFailed,
                     notes({"no plug-in could be loaded from \"{DIR}none/\" (LumbraManagerPluginDirectory of "
                            "\"{DIR}bad.ini\")"}) + packed(0, 1), ""},
        // Help is what a lone --help asks for; among other arguments it is one that is not known.
        FallbackCase{"HelpAmongOtherArguments", {"--help", "-list", "list.txt"}, kUsage, "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BrimforgeProgramTest, TheLimitQuestionTakesYesWithoutATerminalAndRejectsTheList) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeSettings("MaxFileCount=1\n");
    writeFile(dir / "a.txt", "a");
    writeFile(dir / "b.txt", "b");
    writeList("a.txt,,,0,0,0\nb.txt,,,0,0,0\n");

    const auto result = build();

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardError,
              "警告: ファイル数が上限に達しました。\nLumbra の作成を中止しますか?\n"
              "(no terminal to answer on: answered Yes)\n" + kListFailed +
                  notes({"list line 2 is one entry more than MaxFileCount (1) allows, and the build was "
                         "stopped there"}) +
                  packed(0, 2) + kNoDisplay + kNoWindow);
}

TEST_F(BrimforgeProgramTest, OptionsTakeSlashesAnyCaseAndValuesThatLookLikeOptions) {
    writeFile(dir / "a.txt", "a");
    writeList("a.txt,,,0,0,0\n");

    const auto result = run({"/LIST", "list.txt", "/Ini", "brimforge.ini", "-out", "-x.pak"});

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(archive("-x.pak").entries.size(), 1u);
}

// Run from the program's folder, the defaults find the plug-ins in LumbraManagerPlugin/.
TEST_F(BrimforgeProgramTest, DefaultPluginFolderIsBesideTheProgram) {
    writeFile(dir / "a.txt", "a");
    writeList((dir / "a.txt").string() + ",,,3,0,0\n");
    const std::string out = (dir / "out.pak").string();

    const auto result = runProgram(
        {kProgram, {"-list", (dir / "list.txt").string(), "-out", out}, kBinDir, {}});

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(archive("out.pak").entries.at(0).stored, inverted(bytesOf("a")));
}

// Started in a folder that someone else prepared, the program takes its plug-ins from where
// its settings say, or from its own folder, and never runs the folder's LumbraManagerPlugin/.
struct PlantedFolderCase {
    friend void PrintTo(const PlantedFolderCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string settingsFile;  // relative to the test folder; "" for none at all
    std::string settings;      // its [General] lines; the file is written when not empty
};

class PlantedFolderTest : public BrimforgeProgramTest, public ::testing::WithParamInterface<PlantedFolderCase> {};

TEST_P(PlantedFolderTest, BuildsWithTheProgramsPluginsAndNeverLoadsThePlantedOne) {
    const fs::path work = dir / "unpacked";
    fs::create_directories(work);
    plantPluginIn(work);
    // Copies of the built plug-ins, for the settings that name a folder beside themselves.
    fs::create_directories(dir / "conf" / "plugs");
    for (const char* name : {"PlainEncode.dll", "InvertEncode.dll"}) {
        fs::copy_file(kPluginDir + name, dir / "conf" / "plugs" / name);
    }
    if (!GetParam().settings.empty()) writeFile(dir / GetParam().settingsFile, "[General]\n" + GetParam().settings);
    writeFile(work / "a.txt", "a");
    writeFile(work / "list.txt", "a.txt,,,3,0,0\n");
    const std::string settings = GetParam().settingsFile.empty() ? "missing.ini" : (dir / GetParam().settingsFile).string();

    const auto result = runProgram({kProgram, {"-list", "list.txt", "-ini", settings}, work.string(), {}});

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(readArchive(readFile(work / "song.pak")).entries.at(0).stored, inverted(bytesOf("a")));
    EXPECT_FALSE(plantedPluginRanIn(work));
}

INSTANTIATE_TEST_SUITE_P(
    BrimforgeProgram, PlantedFolderTest,
    ::testing::Values(
        PlantedFolderCase{"NoSettingsFile", "", ""},
        PlantedFolderCase{"SettingsWithoutThePluginKey", "conf/brimforge.ini", "MaxFileCount=10\n"},
        PlantedFolderCase{"RelativeToTheSettingsFile", "conf/brimforge.ini", "LumbraManagerPluginDirectory=plugs/\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The current folder still serves when the user names it, here by a settings file lying there.
TEST_F(BrimforgeProgramTest, APluginFolderTheUserNamesInTheCurrentFolderIsLoaded) {
    SKIP_WHERE_MESSAGES_WAIT();
    plantPluginIn(dir.path());
    writeFile(dir / "brimforge.ini", "[General]\nLumbraManagerPluginDirectory=LumbraManagerPlugin/\n");
    writeFile(dir / "a.txt", "a");
    writeList("a.txt,,,3,0,0\n");

    build();

    EXPECT_TRUE(plantedPluginRanIn(dir.path()));
}

#ifdef LUMBRA_TEST_HAVE_QUENZA
TEST_F(BrimforgeProgramTest, QuenzaCompressesAndStoresPreEncodedQuenzaDataAsItIs) {
    std::string song;
    for (int bar = 0; bar < 200; ++bar) song += "do re mi fa so la ti do " + std::to_string(bar % 7) + "\n";
    writeFile(dir / "song.txt", song);
    writeList("song.txt,,,1,5,0\n");
    ASSERT_EQ(build().exitCode, 0);
    const ArchiveEntry compressed = archive().entries.at(0);
    EXPECT_EQ(compressed.encodeType, 1);
    EXPECT_EQ(compressed.decodedSize, song.size());
    EXPECT_LT(compressed.storedSize, song.size() / 4);

    writeFile(dir / "song.qz", compressed.stored);
    writeList("song.qz,song,txt,1,0,1\n");
    ASSERT_EQ(build().exitCode, 0);
    const ArchiveEntry preEncoded = archive().entries.at(0);
    EXPECT_EQ(preEncoded.stored, compressed.stored);
    EXPECT_EQ(preEncoded.decodedSize, song.size());
    EXPECT_EQ(preEncoded.crc, compressed.crc);
}

TEST_F(BrimforgeProgramTest, ANoQuenzaLevelFailsTheBuildAfterEarlierEntriesWereEncoded) {
    SKIP_WHERE_MESSAGES_WAIT();
    writeFile(dir / "a.txt", "a");
    writeList("a.txt,,,1,0,0\na.txt,level3,txt,1,3,0\n");

    const auto result = build();

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError, kUnsupported + unsupportedInA("1 (Quenza) at level 3") +
                                        kBuildFailed + packed(0, 2));
}
#endif

// Help and version are answered on standard output, whether a window could open or not.
TEST_F(BrimforgeProgramTest, HelpAndVersionGoToStandardOutputAndEndWell) {
    for (const char* option : {"--help", "-h"}) {
        // A display named but not there would end a window's start with exit code 2.
        const auto result = runProgram({kProgram, {option}, dir.path(), {{"DISPLAY", ":97"}}});
        EXPECT_EQ(result.exitCode, 0) << option;
        EXPECT_EQ(result.standardError, "") << option;
        EXPECT_THAT(result.standardOutput, ::testing::StartsWith("Usage: brimforge"));
        // What a user looks for in a help: every option, the list's fields, the settings, the
        // exit codes.
        for (const char* topic : {"-list FILE", "-out ARCHIVE", "-ini SETTINGS", "-strict", "--version",
                                  "pre-encoded", "MaxFileCount=200", "[ExtQuenza]", "Exit codes:"}) {
            EXPECT_THAT(result.standardOutput, ::testing::HasSubstr(topic)) << option;
        }
    }
    const auto version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    std::string versionLine = version.standardOutput;
    std::erase(versionLine, '\r');  // Windows writes its line ends so
    EXPECT_EQ(versionLine, "brimforge " LUMBRA_TEST_PROJECT_VERSION "\n");
}

TEST_F(BrimforgeProgramTest, ANamedSettingsFileThatDoesNotExistIsSaidAndTheDefaultsApply) {
    writeFile(dir / "a.txt", "a");
    writeList((dir / "a.txt").string() + ",,,0,0,0\n");

    // Run from the program's folder, where the defaults find the plug-ins.
    const auto result = runProgram({kProgram,
                                    {"-list", (dir / "list.txt").string(), "-ini", "nosuch.ini", "-out",
                                     (dir / "song.pak").string()},
                                    kBinDir,
                                    {}});

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError,
              notes({"no settings file \"nosuch.ini\"; the defaults apply"}) + packed(1, 1));
    EXPECT_EQ(archive().entries.size(), 1u);
}

#ifndef _WIN32
struct StreamListCase {
    friend void PrintTo(const StreamListCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string script;  // run by bash in the test's folder, with $BRIMFORGE and $LIST set
};

class StreamListTest : public BrimforgeProgramTest,
                       public ::testing::WithParamInterface<StreamListCase> {};

TEST_P(StreamListTest, AListFromAStreamIsReadWhole) {
    writeFile(dir / "a.txt", "a");
    writeFile(dir / "b.txt", "b");
    writeList("a.txt,,,0,0,0\nb.txt,,,3,0,0\n");

    const auto result = runProgram({"/bin/bash", {"-c", GetParam().script}, dir.path(),
                                    {{"BRIMFORGE", kProgram}, {"LIST", "a.txt,,,0,0,0\nb.txt,,,3,0,0\n"}}});

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // A pipe whose writer has not written yet is waited for, and that is said.
    EXPECT_THAT(result.standardError,
                ::testing::MatchesRegex("(brimforge: waiting for the list file \"[^\"]*\" to be written\n)?" +
                                        packed(2, 2)));
    const Archive written = archive();
    ASSERT_EQ(written.entries.size(), 2u);
    EXPECT_EQ(written.entries[1].stored, inverted(bytesOf("b")));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamListTest,
    ::testing::Values(
        StreamListCase{"StandardInputFromAPipe",
                       "printf \"$LIST\" | \"$BRIMFORGE\" -list /dev/stdin -ini brimforge.ini"},
        StreamListCase{"StandardInputFromAFile",
                       "\"$BRIMFORGE\" -list /dev/stdin -ini brimforge.ini < list.txt"},
        StreamListCase{"ProcessSubstitution",
                       "\"$BRIMFORGE\" -list <(printf \"$LIST\") -ini brimforge.ini"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BrimforgeProgramTest, ANamedPipeWithoutAWriterIsWaitedForWithAWord) {
    ASSERT_EQ(::mkfifo((dir / "list.fifo").c_str(), 0600), 0);

    // No writer ever comes: the program waits until its time is up, but not without a word.
    auto result = platform::runChildProcess(
        {kProgram, {"-list", "list.fifo", "-ini", "brimforge.ini"}, dir.path(), {}, 2});

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->timedOut);
    EXPECT_EQ(result->standardError,
              notes({"waiting for the list file \"list.fifo\" to be written"}));
}
#endif

// The README's run command: the examples' list and settings as they are, which leave the
// plug-ins to the program, so that they serve an installed program too.
TEST_F(BrimforgeProgramTest, TheExamplesBuildIntoAValidArchive) {
    const fs::path examples = buildPath(LUMBRA_TEST_EXAMPLES_DIR);
    const std::string out = (dir / "song.pak").string();

    const auto result =
        runProgram({kProgram, {"-list", "list.txt", "-ini", "brimforge.ini", "-out", out}, examples, {}});

    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError, packed(5, 5));
    const Archive written = archive();
    std::vector<std::string> names;
    for (const auto& entry : written.entries) names.push_back(entry.name + "." + entry.ext);
    EXPECT_EQ(names, (std::vector<std::string>{"readme.txt", "\x89\xCC\x8E\x8C.txt", "noise.bin",
                                               "colors.bmp", "melody.txt"}));
    EXPECT_EQ(written.entries.at(2).stored, inverted(readFile(examples / "noise.bin")));
    EXPECT_EQ(written.entries.at(3).encodeType, 3);
    // The already compressed melody is stored as it is; it decodes to 48 bars of 32 bytes.
    EXPECT_EQ(written.entries.at(4).encodeType, 1);
    EXPECT_EQ(written.entries.at(4).stored, readFile(examples / "melody.qz"));
    EXPECT_EQ(written.entries.at(4).decodedSize, 1536u);
}

}  // namespace
}  // namespace lumbra::test
