// TBrimforgeSilent: the command line, the list-file checks in their order, and Execute.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "platform/utf16.h"
#include "tests/support/files.h"
#include "tests/support/plugin_library.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unopenable_file.h"
#include "tool/cli/brimforge_silent.h"
#include "tool/cli/program_start.h"
#include "tool/messages/help_text.h"
#include "tool/messages/messages.h"

namespace lumbra::test {
namespace {

using brimforge::MessageAnswer;
using brimforge::TBrimforgeSilent;
namespace text = brimforge::text;
using Arguments = std::vector<std::u16string>;

// The settings path and the shown program name are both derived from this path: replacing the
// extension gives /opt/tools/brimforge.ini, and dropping the folder gives brimforge.exe. The file
// itself is never needed by these tests.
constexpr std::u16string_view kProgram = u"/opt/tools/brimforge.exe";

// One command line with the outcome expected of ParseCommandLine. A refused line is judged by its
// return value alone, so rows with valid false leave the three names empty.
struct CommandLineCase {
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name on a
    // failure instead of the raw bytes of the object.
    friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Arguments arguments;
    bool valid;
    std::u16string list, out, ini;
    // Defaulted, so that only the rows in which the option is really recognised have to spell it
    // out.
    bool strict = false;
};

class ParseCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineTest, TakesItsFourOptionsAndNothingElse) {
    const auto& param = GetParam();
    TBrimforgeSilent silent(param.arguments, kProgram);
    EXPECT_EQ(silent.ParseCommandLine(), param.valid);
    // The test makes no claim about the fields after a refused command line, so code that uses
    // them has to check the result first.
    if (!param.valid) return;
    EXPECT_EQ(silent.ListFileName, param.list);
    EXPECT_EQ(silent.OutFileName, param.out);
    EXPECT_EQ(silent.IniFileName, param.ini);
    EXPECT_EQ(silent.Strict, param.strict);
}

// Options start with a dash or a slash and ignore case. Those that take a value consume the next
// argument whatever it looks like: "-out -x" writes to "-x", and "-list -strict" names a list
// called "-strict" and leaves Strict false. A repeated option overwrites the earlier value. A
// non-empty list name is the one thing required; the output falls back to song.pak and the
// settings to the file beside the program.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLineTest,
    ::testing::Values(
        CommandLineCase{"ListOnly", {u"-list", u"l.txt"}, true, u"l.txt", u"song.pak", u"/opt/tools/brimforge.ini"},
        CommandLineCase{"AllThree", {u"-ini", u"c.ini", u"-out", u"o.pak", u"-list", u"l"}, true, u"l", u"o.pak", u"c.ini"},
        CommandLineCase{"SlashAndCapitals", {u"/LIST", u"l"}, true, u"l", u"song.pak", u"/opt/tools/brimforge.ini"},
        CommandLineCase{"ValueLikeAnOption", {u"-list", u"l", u"-out", u"-x"}, true, u"l", u"-x", u"/opt/tools/brimforge.ini"},
        CommandLineCase{"LaterValueWins", {u"-list", u"a", u"-list", u"b"}, true, u"b", u"song.pak", u"/opt/tools/brimforge.ini"},
        CommandLineCase{"NoArguments", {}, false, u"", u"", u""},
        CommandLineCase{"DroppedFile", {u"C:\\music\\a.ogg"}, false, u"", u"", u""},
        CommandLineCase{"DoubleDash", {u"--list", u"l"}, false, u"", u"", u""},
        CommandLineCase{"UnknownOption", {u"-list", u"l", u"-level", u"3"}, false, u"", u"", u""},
        CommandLineCase{"TrailingOption", {u"-list", u"l", u"-list"}, false, u"", u"", u""},
        CommandLineCase{"NoList", {u"-out", u"o.pak"}, false, u"", u"", u""},
        CommandLineCase{"EmptyList", {u"-list", u""}, false, u"", u"", u""},
        CommandLineCase{"BareDash", {u"-", u"l"}, false, u"", u"", u""},
        CommandLineCase{"StrictTakesNoValue", {u"-strict", u"-list", u"l"}, true, u"l", u"song.pak", u"/opt/tools/brimforge.ini", true},
        CommandLineCase{"StrictLastAnyCase", {u"-list", u"l", u"/STRICT"}, true, u"l", u"song.pak", u"/opt/tools/brimforge.ini", true},
        CommandLineCase{"StrictAlone", {u"-strict"}, false, u"", u"", u""},
        CommandLineCase{"StrictTakenAsAValue", {u"-list", u"-strict"}, true, u"-strict", u"song.pak", u"/opt/tools/brimforge.ini"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Only a dot in the last path component starts an extension. Cutting "/a.b/brimforge" at its last
// dot would give "/a.ini", so the folder's dot has to be left alone. The second path needs the
// backslash accepted as a separator as well as the slash. The constructor alone fills IniFileName;
// no parsing has taken place here.
TEST(SilentDefaults, TheSettingsLieBesideTheProgramWithTheIniExtension) {
    EXPECT_EQ(TBrimforgeSilent({}, u"/a.b/brimforge").IniFileName, u"/a.b/brimforge.ini");
    EXPECT_EQ(TBrimforgeSilent({}, u"C:\\x\\brimforge.exe").IniFileName, u"C:\\x\\brimforge.ini");
}

TEST(SilentDefaults, TheUsageTextNamesTheProgramWithoutItsFolder) {
    ScriptedMessageScope messages;
    // A bare "x" is no option, so parsing refuses it and Execute reports the usage text and
    // returns false instead of building anything.
    TBrimforgeSilent silent({u"x"}, kProgram);
    EXPECT_FALSE(silent.Execute());
    // Fatal on purpose: the lines below index shown[0], which must not be touched when nothing was
    // shown.
    ASSERT_EQ(messages.messages->shown.size(), 1u);
    EXPECT_EQ(messages.messages->shown[0].text, text::usageText(u"brimforge.exe"));
    EXPECT_TRUE(messages.messages->shown[0].text.starts_with(
        u"Usage: brimforge.exe -list \"list.txt\" [-out \"song.pak\"] [-ini \"config.ini\"]\r\n\r\n"));
    EXPECT_EQ(messages.messages->shown[0].caption, text::kCaptionError);
    EXPECT_EQ(messages.messages->shown[0].icon, brimforge::MessageIcon::Warning);
}

// RunProgram tries the command line first and falls back to the window. An empty command line goes
// there without a message, while an argument that cannot be used brings up the usage text before
// the window opens.
TEST(ProgramStart, UnusableArgumentsOpenTheWindowWhenThereIsOne) {
    ScriptedMessageScope messages;
    int opened = 0;
    // The comma operator counts the call and then yields 0, which RunProgram hands on as the exit
    // code. The optional return type leaves room for a window that could not be opened.
    const auto window = [&opened](std::u16string_view) -> std::optional<int> { return ++opened, 0; };
    EXPECT_EQ(brimforge::RunProgram({}, kProgram, window), 0);
    EXPECT_EQ(brimforge::RunProgram({u"dropped.txt"}, kProgram, window), 0);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(messages.messages->shown.size(), 1u);  // the usage text, for the second start
    // An empty optional means that no window is available, and RunProgram turns that into its own
    // exit code.
    const auto noWindow = [](std::u16string_view) -> std::optional<int> { return std::nullopt; };
    EXPECT_EQ(brimforge::RunProgram({}, kProgram, noWindow), brimforge::kExitNoWindow);
}

// What the desktop entry and the file association run: the one argument names an archive.
TEST(ProgramStart, AnArchiveAsTheOnlyArgumentOpensInTheWindowAndAnythingElseGoesOnAsBefore) {
    TempDir dir;
    ScriptedMessageScope messages;
    // The archive begins with the six letters "Lumbra" and the other file stops one letter short
    // of them, so a check that was content with five letters would take the list for an archive
    // too.
    writeFile(dir / "song.pak", "Lumbra, then whatever follows");
    writeFile(dir / "list.txt", "Lumbr");
    const std::u16string archive = platform::utf8ToUtf16((dir / "song.pak").string());
    const std::u16string notArchive = platform::utf8ToUtf16((dir / "list.txt").string());
    // Keeps what each start hands to the window, so that the order and the contents can be
    // compared at the end.
    std::vector<std::u16string> opened;
    const auto window = [&opened](std::u16string_view archiveToOpen) -> std::optional<int> {
        // The view is copied into a string of its own, because the text behind it need not outlive
        // the call.
        opened.emplace_back(archiveToOpen);
        return 0;
    };
    EXPECT_EQ(brimforge::RunProgram({archive}, kProgram, window), 0);
    EXPECT_TRUE(messages.messages->shown.empty()) << "no usage text for an archive";
    EXPECT_EQ(brimforge::RunProgram({notArchive}, kProgram, window), 0);
    EXPECT_EQ(messages.messages->shown.size(), 1u) << "the usage text, as for any unusable argument";
    // The archive's path reaches the window on the first start only. The second start passes an
    // empty string, which stands for a window with nothing to open.
    EXPECT_EQ(opened, (std::vector<std::u16string>{archive, u""}));
    const auto noWindow = [](std::u16string_view) -> std::optional<int> { return std::nullopt; };
    EXPECT_EQ(brimforge::RunProgram({archive}, kProgram, noWindow), brimforge::kExitNoWindow);
    // An empty window argument must not be called; it counts the same as a window function that
    // returns no value.
    EXPECT_EQ(brimforge::RunProgram({archive}, kProgram, {}), brimforge::kExitNoWindow);
}

// A help or version request is recognised only when it is the sole argument and is spelled exactly
// so. It is then answered with exit code 0 before either the window or the message box comes into
// play.
TEST(ProgramStart, AHelpOrVersionRequestIsAnsweredWithoutAWindowOrAMessage) {
    ScriptedMessageScope messages;
    int opened = 0;
    // The 7 differs from the 0 of an answered request, so the exit code alone shows which path was
    // taken.
    const auto window = [&opened](std::u16string_view) -> std::optional<int> { return ++opened, 7; };
    for (const std::u16string_view request : {u"--help", u"-h", u"--version"}) {
        EXPECT_EQ(brimforge::RunProgram({std::u16string(request)}, kProgram, window), 0);
    }
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(messages.messages->shown.empty());

    // Anything else is an unusable command line: its usage message, then the window.
    for (const Arguments& arguments : {Arguments{u"-help"}, Arguments{u"--help", u"-list"},
                                       Arguments{u"--version", u"-list", u"l"}}) {
        // Names the first argument on a failure, since the three rounds share the same checks.
        SCOPED_TRACE(platform::utf16ToUtf8(arguments[0]));
        // The scope outlives the loop, so without this the count below would include messages from
        // earlier rounds.
        messages.messages->shown.clear();
        // "-help" with one dash is no request, and neither is "--help" or "--version" with
        // something after it. The window's 7 comes back in each case.
        EXPECT_EQ(brimforge::RunProgram(arguments, kProgram, window), 7);
        ASSERT_EQ(messages.messages->shown.size(), 1u);
        EXPECT_EQ(messages.messages->shown[0].text, text::usageText(u"brimforge.exe"));
    }
    // One opening for each of the three refused command lines; the requests in the first loop
    // added none.
    EXPECT_EQ(opened, 3);
}

// Unlike the usage message with its CR LF, this text ends its lines with a plain LF. The second
// form is indented by seven spaces, the width of "Usage: ", so that both program names line up.
TEST(HelpText, NamesTheProgramAsStarted) {
    const std::u16string help = text::helpText(u"brimforge.exe");
    EXPECT_TRUE(help.starts_with(u"Usage: brimforge.exe [-list FILE"));
    EXPECT_NE(help.find(u"\n       brimforge.exe --help | --version\n"), std::u16string::npos);
}

// A settings file that exists but cannot be opened is an error, unlike a missing one, which just
// gives the defaults. RunSilentMode hands the error back in its result, and RunProgram decides
// whether it is shown, depending on whether a window opens.
TEST(ProgramStart, SettingsThatCannotBeOpenedEndTheCommandLineModeWithoutAWord) {
    TempDir dir;
    ScriptedMessageScope messages;
    writeFile(dir / "locked.ini", "[General]\n");
    const std::u16string ini = platform::utf8ToUtf16((dir / "locked.ini").string());
    const Arguments arguments{u"-list", u"list.txt", u"-ini", ini};
    // Stays in force to the end of the test, so that the direct call and both RunProgram calls
    // meet the same failure. Declared after dir, it is destroyed first, while the file is still
    // there.
    const UnopenableFile unopenable(dir / "locked.ini");

    const auto silent = brimforge::RunSilentMode(arguments, kProgram);
    // False tells the caller to carry on to the window instead of exiting.
    EXPECT_FALSE(silent.programEnds);
    EXPECT_NE(silent.uncaughtError.find(ini), std::u16string::npos);
    // The console's line says why, in the system's words.
    const std::u16string notePrefix = u"brimforge: cannot read the settings file \"" + ini + u"\": ";
    EXPECT_TRUE(silent.uncaughtNote.starts_with(notePrefix)) << platform::utf16ToUtf8(silent.uncaughtNote);
    // The reason after the prefix is worded by the system and varies, so the test asks only that
    // there is one.
    EXPECT_GT(silent.uncaughtNote.size(), notePrefix.size());
    EXPECT_TRUE(messages.messages->shown.empty());
    EXPECT_TRUE(messages.messages->notes.empty());

    // The window that opens instead says nothing of it either.
    const auto window = [](std::u16string_view) -> std::optional<int> { return 0; };
    EXPECT_EQ(brimforge::RunProgram(arguments, kProgram, window), 0);
    EXPECT_TRUE(messages.messages->shown.empty());

    // Without a window this is the only chance to say why nothing was built.
    EXPECT_EQ(brimforge::RunProgram(arguments, kProgram, {}), brimforge::kExitNoWindow);
    ASSERT_EQ(messages.messages->shown.size(), 1u);
    EXPECT_EQ(messages.messages->shown[0].caption, text::kApplicationTitle);
    // Compared with the text from the direct call above, so both routes have to word the error
    // alike.
    EXPECT_EQ(messages.messages->shown[0].text, silent.uncaughtError);
    ASSERT_FALSE(messages.messages->notes.empty());
    EXPECT_EQ(messages.messages->notes[0], silent.uncaughtNote);
}

// Runs LoadListFile on real files in a temporary folder and records the messages. A test may load
// several times: the list and the settings are rewritten each time, but the records and messages
// carry over unless they are cleared.
class LoadListFileTest : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedMessageScope messages;
    // Handed to each load without being emptied first, so LoadListFile itself has to discard what
    // an earlier read left there.
    brimforge::TArrayBrimforgeTargetFileInfo records;

    std::u16string path(const std::string& name) const { return platform::utf8ToUtf16((dir / name).string()); }

    // Reads the list with the given settings; files named in it are made by the test.
    bool load(const std::string& list, const std::string& settings = "") {
        writeFile(dir / "list.txt", list);
        writeFile(dir / "brimforge.ini", settings);
        // Parsing has to come first, as it sets ListFileName. The settings are then loaded
        // explicitly, because Execute, which would otherwise do it, is not run here.
        TBrimforgeSilent silent({u"-list", path("list.txt")}, kProgram);
        EXPECT_TRUE(silent.ParseCommandLine());
        EXPECT_TRUE(silent.Utils().LoadConfig(path("brimforge.ini")));
        const bool accepted = silent.LoadListFile(records);
        // Checked on each load: FileCount must match the accepted records and be 0 after a
        // refusal.
        EXPECT_EQ(silent.FileCount, accepted ? static_cast<int32_t>(records.size()) : 0);
        return accepted;
    }

    // The contents do not matter; a list line merely has to name a file that exists.
    void makeFiles(std::initializer_list<const char*> names) {
        for (const char* name : names) writeFile(dir / name, "x");
    }
    // Builds one list line. The path is quoted, so a comma in the temporary folder's name would
    // not split it. With ",,0,0,0" as the rest, the line has six fields: path, name, extension,
    // type, level and the pre-encoded flag, with name and extension empty.
    std::string line(const std::string& file, const std::string& rest) const {
        return "\"" + (dir / file).string() + "\"," + rest + "\n";
    }
};

// A type of -1 or one that is no integer hands the choice of type and level to the settings, and
// the level in the line is then disregarded. With an explicit type the line's own level counts,
// where a negative or empty one becomes 5.
TEST_F(LoadListFileTest, FieldsBecomeRecordsWithTypesAndLevelsFilledIn) {
    makeFiles({"a.txt", "b.bin", "c.dat", "d.raw", "e.q"});
    ASSERT_TRUE(load(line("a.txt", ",,-1,3,0") +       // type and level from the settings
                         line("b.bin", "bee,,0,,0x1") +  // empty name kept with an explicit ext
                         line("c.dat", "c,,3,-1,-1") +   // negative level becomes 5
                         line("d.raw", "d,,word,9,word") +
                         line("e.q", "e,q,1,0,1"),
                     "[General]\nQuenzaCompressionLevel=2\n[ExtQuenza]\ntxt=\n"));
    ASSERT_EQ(records.size(), 5u);
    // The index goes into the trace because a failure would otherwise point at this lambda and not
    // at the record concerned.
    const auto expect = [&](size_t i, std::u16string name, std::u16string ext, int32_t type, int32_t level, bool pre) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].Name, name);
        EXPECT_EQ(records[i].Ext, ext);
        EXPECT_EQ(records[i].EncodeType, type);
        EXPECT_EQ(records[i].CompressionLevel, level);
        EXPECT_EQ(records[i].PreEncoded, pre);
    };
    // Name and extension are both empty in the list, so they come from the file name. The txt
    // entry under ExtQuenza gives type 1 and that section's level 2, and the 3 in the line is
    // dropped.
    expect(0, u"a", u"txt", 1, 2, false);
    // The empty level field becomes 5, and the hexadecimal 0x1 counts as a set flag.
    expect(1, u"bee", u"", 0, 5, true);
    expect(2, u"c", u"", 3, 5, true);
    expect(3, u"d", u"", 0, 0, false);  // no integer: chosen by extension, the level with it
    // An explicit level 0 is kept and is not mistaken for a missing one.
    expect(4, u"e", u"q", 1, 0, true);
    EXPECT_EQ(records[0].FileFullPath, path("a.txt"));
    EXPECT_TRUE(messages.messages->shown.empty());
}

// Each line fails a different check: two fields instead of six, a file that does not exist, a name
// of 22 letters where 21 fit, a name already taken when case is ignored, and an extension of four
// letters where three fit. One accepted line is enough for the list as a whole to be accepted.
TEST_F(LoadListFileTest, RejectedLinesAreWarnedAboutInTheirOrder) {
    makeFiles({"a.txt", "long.txt"});
    ASSERT_TRUE(load(line("a.txt", ",,0,0,0") + "x,y\n" + line("missing", ",,0,0,0") +
                     line("long.txt", "abcdefghijklmnopqrstuv,txt,0,0,0") +
                     line("long.txt", "A,TXT,0,0,0") + line("long.txt", "long,text,0,0,0")));
    ASSERT_EQ(records.size(), 1u);
    const auto& shown = messages.messages->shown;
    // Five lines are rejected but four messages appear: the missing file gets only a console note.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, std::u16string(text::kLineIgnored) + u"x,y");
    EXPECT_EQ(shown[0].caption, text::kCaptionWarning);
    const std::u16string longPath = path("long.txt");
    // The caption identifies the entry as name, extension and full path, while the text is the
    // same for each failed addition.
    EXPECT_EQ(shown[1].caption, u"[abcdefghijklmnopqrstuv][txt] " + longPath);
    EXPECT_EQ(shown[2].caption, u"[A][TXT] " + longPath);
    EXPECT_EQ(shown[3].caption, u"[long][text] " + longPath);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(shown[i].text, text::kAddFailed);
    // A console also learns the lines that are skipped without a message, and why each is.
    const std::u16string doNotFit = u" do not fit 21 and 3 bytes in the archive code page";
    EXPECT_EQ(messages.messages->notes,
              (std::vector<std::u16string>{
                  u"brimforge: list line 2 skipped: 2 fields instead of 6",
                  u"brimforge: list line 3 skipped: \"" + path("missing") + u"\" does not exist or is no file",
                  u"brimforge: list line 4 skipped: name \"abcdefghijklmnopqrstuv\" and extension \"txt\"" + doNotFit,
                  u"brimforge: list line 5 skipped: name \"A\" and extension \"TXT\" are taken by list line 1 "
                  u"(case is ignored)",
                  u"brimforge: list line 6 skipped: name \"long\" and extension \"text\"" + doNotFit}));
}

// EnableWarningOnAddFailed=0 silences the message box and not the console note. The empty line is
// 1, the first a.txt 2, the line of spaces 3 and the duplicate 4, which are the numbers the note
// quotes.
TEST_F(LoadListFileTest, SkippedLinesAreNotedAlsoWithTheirWarningsSwitchedOff) {
    makeFiles({"a.txt"});
    // Blank lines are counted, so that the numbers match an editor's.
    ASSERT_TRUE(load("\n" + line("a.txt", ",,0,0,0") + "   \n" + line("a.txt", "A,TXT,0,0,0"),
                     "[General]\nEnableWarningOnAddFailed=0\n"));
    EXPECT_TRUE(messages.messages->shown.empty());
    EXPECT_EQ(messages.messages->notes,
              std::vector<std::u16string>{u"brimforge: list line 4 skipped: name \"A\" and extension "
                                          u"\"TXT\" are taken by list line 2 (case is ignored)"});
}

// With both fields empty the name is taken from the path, and its 23 letters exceed the 21
// allowed. As this is the only line, no record remains and the list is refused.
TEST_F(LoadListFileTest, ANameDerivedFromThePathIsCheckedToo) {
    makeFiles({"abcdefghijklmnopqrstuvw.txt"});
    EXPECT_FALSE(load(line("abcdefghijklmnopqrstuvw.txt", ",,0,0,0")));
    ASSERT_EQ(messages.messages->shown.size(), 1u);
    EXPECT_EQ(messages.messages->shown[0].caption,
              u"[abcdefghijklmnopqrstuvw][txt] " + path("abcdefghijklmnopqrstuvw.txt"));
}

// Going over MaxFileCount is a question and not an error. Answering No reads on and keeps all the
// entries; answering Yes gives up the whole list, including what had been read.
TEST_F(LoadListFileTest, TheLimitQuestionComesOnceAtTheFirstLineBeyondTheLimit) {
    makeFiles({"a", "b", "c"});
    const std::string list = line("a", ",,0,0,0") + line("b", ",,0,0,0") + line("c", ",,0,0,0");

    messages.messages->answers = {MessageAnswer::No};
    // The limit of 1 is passed at the second line. The third is beyond it too but brings no second
    // question.
    ASSERT_TRUE(load(list, "[General]\nMaxFileCount=1\n"));
    EXPECT_EQ(records.size(), 3u);
    EXPECT_EQ(messages.messages->texts(), std::vector<std::u16string>{std::u16string(text::kListLimitQuestion)});
    EXPECT_EQ(messages.messages->shown[0].buttons, brimforge::MessageButtons::YesNo);

    // Both loads share one message scope, so the first question has to go before the next one is
    // counted.
    messages.messages->shown.clear();
    messages.messages->answers = {MessageAnswer::Yes};
    // A limit of 0 is taken literally and does not mean unlimited: the first line is already
    // beyond it. The three records of the previous load must be gone afterwards.
    EXPECT_FALSE(load(list, "[General]\nMaxFileCount=0\n"));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(messages.messages->shown.size(), 1u);
}

// A list with no usable line and a list that is not there both give false, and LoadListFile leaves
// it to its caller to say anything about it.
TEST_F(LoadListFileTest, AnUnreadableOrEmptyListIsRefused) {
    EXPECT_FALSE(load(""));
    EXPECT_FALSE(load("\n  \n\r\n"));
    // Built by hand because load would create the list file, and this one must not exist.
    TBrimforgeSilent silent({u"-list", path("none.txt")}, kProgram);
    ASSERT_TRUE(silent.ParseCommandLine());
    EXPECT_FALSE(silent.LoadListFile(records));
    EXPECT_TRUE(messages.messages->shown.empty());
}

TEST_F(LoadListFileTest, BinaryJunkAndHugeLinesAreRejectedLineByLine) {
    makeFiles({"a"});
    const Bytes noise = randomBytes(4096, 5);
    const std::string junk(noise.begin(), noise.end());
    // The second line is 1,048,576 characters long and has one field. The noise may hold line
    // breaks of its own, so the test expects only that no line is accepted, not how many were
    // rejected.
    EXPECT_FALSE(load(junk + "\n" + std::string(1 << 20, 'x') + "\n"));
}

}  // namespace
}  // namespace lumbra::test

namespace lumbra::test {
namespace {

// The build stops through its own cancel: the message, no archive, and a console line that
// says how far it got.
TEST_F(LoadListFileTest, AStopSignalEndsTheBuildAtTheNextEntryAndNothingIsWritten) {
    makeFiles({"a.txt", "b.txt", "c.txt"});
    writeFile(dir / "list.txt", line("a.txt", ",,0,0,0") + line("b.txt", ",,0,0,0") + line("c.txt", ",,0,0,0"));
    std::filesystem::create_directory(dir / "plugins");
    // The build needs a plug-in to encode with. The copy goes into the folder that the relative
    // plugins/ in the settings leads to, seen from the settings file.
    std::filesystem::copy_file(builtPlugin("PlainEncode"), dir / "plugins/PlainEncode.dll");
    writeFile(dir / "brimforge.ini", "[General]\nLumbraManagerPluginDirectory=plugins/\n");
    // Unlike the tests that go through load, this one calls Execute, which reads the settings
    // itself, so all three paths are given on the command line.
    TBrimforgeSilent silent({u"-list", path("list.txt"), u"-ini", path("brimforge.ini"), u"-out", path("new.pak")},
                            kProgram);
    int asked = 0;
    // The build polls this function: 0 lets it go on and a signal number stops it. The first
    // question gets 0 and the second SIGINT, and the comparison keeps the answer the same should
    // it be asked again.
    silent.StopSignal = [&] { return ++asked >= 2 ? SIGINT : 0; };
    // True here does not mean success: it says that the command line was usable and the mode ran.
    // Whether an archive came out is told by ArchiveWritten, and the reason for stopping by
    // StoppedBy.
    EXPECT_TRUE(silent.Execute());
    EXPECT_FALSE(silent.ArchiveWritten());
    EXPECT_EQ(silent.StoppedBy(), SIGINT);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.pak"));
    // Two messages are expected in this order, first the cancellation itself and then the failure
    // of the silent build as a whole.
    ASSERT_EQ(messages.messages->shown.size(), 2u) << platform::utf16ToUtf8(messages.messages->shown[0].text);
    EXPECT_EQ(messages.messages->shown[0].text, text::kBuildCancelledByUser);
    EXPECT_EQ(messages.messages->shown[1].text, text::kSilentBuildFailed);
    const std::u16string note = u"brimforge: stopped by " +
                                platform::utf8ToUtf16(platform::stopSignalName(SIGINT)) +
                                u" after 2 of 3 entries; nothing was written";
    // Looked up anywhere among the notes, so other notes may come before or after it.
    EXPECT_NE(std::ranges::find(messages.messages->notes, note), messages.messages->notes.end());
}

}  // namespace
}  // namespace lumbra::test
