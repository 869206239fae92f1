// TMainForm driven through a scripted view, against the linked manager and the built Store
// and Not plug-ins: the list with its checks and limits, the status line, and the commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/utf16.h"
#include "tests/support/archive_reader.h"
#include "tests/support/files.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/unprivileged_scope.h"
#include "tests/tool/window/scripted_view.h"
#include "tests/tool/window/window_workspace.h"
#include "tool/messages/messages.h"
#include "tool/window/main_form.h"
#include "tool/window/main_menus.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;
namespace menus = brimforge::menus;
namespace text = brimforge::text;
using brimforge::MessageAnswer;
using brimforge::MessageButtons;
using brimforge::MessageIcon;
using brimforge::TMainForm;
using Paths = std::vector<std::u16string>;

constexpr auto kYes = MessageAnswer::Yes;
constexpr auto kNo = MessageAnswer::No;

// Texts are compared as UTF-8, so that a failed check prints them readably.
std::string U8(std::u16string_view text) { return platform::utf16ToUtf8(text); }

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Looks through the pop-up menu and one level of submenus. An unknown name throws, so a renamed
// item fails its test instead of quietly running nothing. The result is a reference, so the menu's
// items have to outlive this call.
const menus::MenuItem& popupItem(std::string_view name) {
    for (const auto& item : menus::PopupListEdit()) {
        if (item.name == name) return item;
        for (const auto& child : item.submenu) {
            if (child.name == name) return child;
        }
    }
    throw std::invalid_argument("no pop-up item " + std::string(name));
}

// The order of the members matters. The form is declared last and so destroyed first, while the
// view, the message scope and the workspace it works with still exist. The scope has to stand
// before the reference taken from it.
class MainFormTest : public ::testing::Test {
protected:
    WindowWorkspace workspace;
    ScriptedMessageScope scope;
    ScriptedMessages& messages = *scope.messages;
    ScriptedView view;
    // Empty until Create() runs, which lets a test write its settings file before the form reads
    // it.
    std::optional<TMainForm> form;

    TMainForm& Create(const brimforge::LumbraManagerFunctions& manager = brimforge::LinkedLumbraManager()) {
        form.emplace(view, workspace.ProgramPath(), manager);
        // Settings and plug-ins are loaded here and not in the constructor alone, so a test has to
        // call WriteSettings before Create() for its values to count from the start.
        form->FormCreate();
        return *form;
    }

    void Drop(const Paths& paths) { form->WMDropFiles(paths); }

    // Files name_1.ext ... name_count.ext in their own folder, dropped at once.
    Paths DropNewFiles(int count, const std::string& folder = "files") {
        // The paths are returned in drop order, so in a list that was empty the file in row n is
        // paths[n - 1].
        Paths paths;
        for (int i = 1; i <= count; ++i) {
            paths.push_back(workspace.AddFile(folder + "/f" + std::to_string(i) + ".txt"));
        }
        Drop(paths);
        return paths;
    }

    // Starts at row 1 to leave out the header. An empty list still has its blank row, so it gives
    // one empty string and not an empty vector.
    std::vector<std::u16string> Column(int32_t column) const {
        std::vector<std::u16string> cells;
        for (int32_t row = 1; row < form->Grid().RowCount(); ++row) {
            cells.push_back(form->Grid().Cell(column, row));
        }
        return cells;
    }

    void ExpectMessage(size_t index, std::u16string_view textShown, std::u16string_view caption,
                       MessageIcon icon, MessageButtons buttons = MessageButtons::Ok) const {
        // Stops before the index is used on a list that is too short. It ends only this helper,
        // which is why tests check the number of messages themselves first.
        ASSERT_LT(index, messages.shown.size());
        const auto& message = messages.shown[index];
        EXPECT_EQ(U8(message.text), U8(textShown));
        EXPECT_EQ(U8(message.caption), U8(caption));
        EXPECT_EQ(message.icon, icon);
        EXPECT_EQ(message.buttons, buttons);
        EXPECT_EQ(message.owner, static_cast<const void*>(&view)) << "every message is owned by the window";
    }

    // Makes the settings file unreadable for the rest of the test's unprivileged part.
    void LockSettingsFile() const {
        // The test keeps its group while it drops its user, so the group may look in too.
        fs::permissions(workspace.Root(), fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
        // Taking away every permission doesn't stop a privileged user, so tests that use this also
        // run the reading step inside an UnprivilegedScope.
        fs::permissions(workspace.Path("brimforge.ini"), fs::perms::none);
    }
};

// ---- Creation --------------------------------------------------------------------------------

TEST_F(MainFormTest, OpensWithItsHeaderOneBlankRowAndZeroOfZero) {
    Create();
    EXPECT_TRUE(messages.shown.empty());
    const auto& grid = form->Grid();
    // Row 0 holds these titles, and the data rows fill the same five columns.
    const std::u16string header[] = {u"FileFullPath", u"Name", u"Ext", u"Encode", u"CompressionLevel"};
    for (int32_t column = 0; column < 5; ++column) EXPECT_EQ(grid.Cell(column, 0), header[column]);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_TRUE(form->IsListEmpty());
    EXPECT_EQ(form->GetFileCount(), 0);
    EXPECT_EQ(view.statusText, u"0% (0/0)");
    EXPECT_TRUE(view.acceptsDrops);
}

TEST_F(MainFormTest, PluginsThatCannotBeLoadedAreToldAndTheWindowStillTakesFiles) {
    // The folder doesn't exist, so no plug-in can be found there. The path is absolute and
    // therefore used as it stands.
    workspace.WriteSettings("LumbraManagerPluginDirectory=" + workspace.Path("nothing").string() + "/");
    Create();
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, text::kPluginLoadFailed, text::kCaptionError, MessageIcon::Error);
    // Failing to load plug-ins doesn't end the creation, unlike settings that cannot be opened.
    EXPECT_TRUE(view.acceptsDrops);
}

// The error must not leave FormCreate as an exception: it ends up in a message box, and the form
// stays usable enough to be asked for its state.
TEST_F(MainFormTest, ASettingsFileThatCannotBeOpenedEndsTheCreationInTheApplicationsErrorBox) {
    workspace.WriteSettings("MaxFileCount=7");
    LockSettingsFile();
    {
        // Only the creation runs without privileges. They are back before the checks and before
        // the workspace is removed.
        UnprivilegedScope unprivileged;
        Create();
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, text::kApplicationTitle);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_NE(messages.shown[0].text.find(U16(workspace.Path("brimforge.ini"))), std::u16string::npos);
    EXPECT_FALSE(view.acceptsDrops) << "creation ended before the window became a drop target";
    // The file asks for 7, so 200 shows that nothing was taken from it.
    EXPECT_EQ(form->Utils().MaxFileCount(), 200) << "the settings a new TConfig starts with";
    EXPECT_EQ(view.statusText, u"0% (0/0)");
}

// ---- Adding files ------------------------------------------------------------------------------

TEST_F(MainFormTest, DroppedFilesFillRowOneFirstWithTheTypeAndLevelOfTheirExtension) {
    // The entry "DAT" has to match data.dat in spite of its case. "txt" is in no list and falls to
    // the default type and level.
    workspace.WriteSettings("QuenzaCompressionLevel=4", "[ExtQuenza]\nwav=\n[ExtNot]\nDAT=\n");
    Create();
    const Paths paths = {workspace.AddFile("in/music.wav"), workspace.AddFile("in/data.dat"),
                         workspace.AddFile("in/notes.txt")};
    Drop(paths);
    EXPECT_TRUE(messages.shown.empty());
    // The first file takes over the blank row, so three files and the header make four rows.
    EXPECT_EQ(form->Grid().RowCount(), 4) << "no blank row below the last file";
    EXPECT_EQ(Column(0), paths);
    EXPECT_EQ(Column(1), (Paths{u"music", u"data", u"notes"}));
    EXPECT_EQ(Column(2), (Paths{u"wav", u"dat", u"txt"}));
    EXPECT_EQ(Column(3), (Paths{u"Quenza", u"Not", u"無圧縮"}));
    EXPECT_EQ(Column(4), (Paths{u"4", u"0", u"0"}));
    EXPECT_EQ(view.statusText, u"0% (0/3)");
    // Three files dropped together bring the window forward once, not once per file.
    EXPECT_EQ(view.broughtToFront, 1);
}

class DuplicateTest : public MainFormTest, public ::testing::WithParamInterface<bool> {};

// An entry is known by its name and extension without its folder, so "two/a.txt" collides with
// "one/a.txt", and "A.TXT" does too because case is ignored. The first one stays, and the rest of
// the drop goes on after a refusal.
TEST_P(DuplicateTest, ASecondFileOfTheSameNameIsRefusedWhateverItsFolderOrCase) {
    const bool warn = GetParam();
    workspace.WriteSettings(warn ? "EnableWarningOnAddFailed=1" : "EnableWarningOnAddFailed=0");
    Create();
    const Paths paths = {workspace.AddFile("one/a.txt"), workspace.AddFile("two/a.txt"),
                         workspace.AddFile("three/A.TXT")};
    Drop(paths);
    EXPECT_EQ(Column(0), Paths{paths[0]});
    EXPECT_EQ(view.statusText, u"0% (0/1)");
    // Without the setting the files are refused just the same, but silently.
    if (!warn) {
        EXPECT_TRUE(messages.shown.empty());
        return;
    }
    // Every refused file gets a warning of its own, with its full path as the caption.
    ASSERT_EQ(messages.shown.size(), 2u);
    ExpectMessage(0, text::kAddFailed, paths[1], MessageIcon::Warning);
    ExpectMessage(1, text::kAddFailed, paths[2], MessageIcon::Warning);
}

INSTANTIATE_TEST_SUITE_P(Warning, DuplicateTest, ::testing::Bool(),
                         [](const auto& testCase) { return testCase.param ? "Shown" : "Silent"; });

struct EntryNameCase {
    friend void PrintTo(const EntryNameCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Written in UTF-8, while the limit is counted in the bytes of the archive code page.
    std::string fileName;
    bool accepted;
};

class EntryNameTest : public MainFormTest, public ::testing::WithParamInterface<EntryNameCase> {};

TEST_P(EntryNameTest, TheTwentyOnePlusThreeRuleCountsArchiveCodePageBytes) {
    Create();
    const std::u16string path = workspace.AddFile("in/" + GetParam().fileName);
    Drop({path});
    EXPECT_EQ(form->GetFileCount(), GetParam().accepted ? 1 : 0);
    EXPECT_EQ(messages.shown.size(), GetParam().accepted ? 0u : 1u);
}

// The name may take 21 bytes and the extension 3. "あ" takes two bytes, so eleven of them make 22
// and are refused, while ten and a letter make exactly 21 and pass. A missing extension is
// allowed. A character that the code page lacks is refused however short the name is.
INSTANTIATE_TEST_SUITE_P(
    Names, EntryNameTest,
    ::testing::Values(
        EntryNameCase{"TwentyOneBytes", std::string(21, 'n') + ".txt", true},
        EntryNameCase{"TwentyTwoBytes", std::string(22, 'n') + ".txt", false},
        EntryNameCase{"ElevenDoubleByteCharacters", repeated("あ", 11) + ".txt", false},
        EntryNameCase{"TenDoubleByteCharactersAndALetter", repeated("あ", 10) + "a.txt", true},
        EntryNameCase{"FourByteExtension", "name.text", false},
        EntryNameCase{"NoExtension", "README", true},
        EntryNameCase{"NotInTheCodePage", "\xF0\x9F\x8E\xB5.txt", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Files and folders are sorted together, and a folder's contents appear at the place of its name:
// the rows "x", "Y2" and "z1" from Charlie stand between "beta2" and "delta".
TEST_F(MainFormTest, AFolderIsScannedDepthFirstByNameIgnoringCase) {
    Create();
    // Created out of order, in mixed case, so that neither the system's listing nor a plain
    // byte order gives the expected rows.
    for (const char* file : {"top/delta.txt", "top/Charlie/z1.txt", "top/Beta.txt",
                             "top/Charlie/deeper/x.txt", "top/_under.txt", "top/Charlie/Y2.txt",
                             "top/.hidden.txt", "top/Echo.txt", "top/alpha.txt", "top/ECHO2/e.txt",
                             "top/beta2.txt"}) {
        workspace.AddFile(file);
    }
    workspace.AddFolder("top/empty");
    Drop({U16(workspace.Path("top"))});
    // "_under" comes before "alpha", which fits a comparison in lower case, since "_" sorts after
    // the capitals but before the small letters. "Beta" precedes "beta2" because "." sorts before
    // "2".
    EXPECT_EQ(Column(1), (Paths{u".hidden", u"_under", u"alpha", u"Beta", u"beta2", u"x", u"Y2",
                                u"z1", u"delta", u"Echo", u"e"}));
    // The empty folder adds no row and is not reported.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(view.statusText, u"0% (0/11)");
}

// With case ignored the two names are equal, and the order the system lists them in may vary. A
// second comparison by the exact name decides which file is kept and which is refused as a
// duplicate.
TEST_F(MainFormTest, NamesThatDifferOnlyInCaseComeInOneOrderEverywhere) {
    Create();
    const std::u16string lower = workspace.AddFile("top/read.me", "lower");
    const std::u16string upper = workspace.AddFile("top/READ.ME", "upper");
    Drop({U16(workspace.Path("top"))});
    EXPECT_EQ(Column(0), Paths{upper}) << "the exact name breaks the tie: upper case first";
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, text::kAddFailed, lower, MessageIcon::Warning);
}

TEST_F(MainFormTest, AFolderScanSkipsLinksBackUpTheTreeAndWhatIsNoFile) {
    Create();
    workspace.AddFile("top/a.txt");
    workspace.AddFile("top/sub/b.txt");
    // The target ".." is resolved from the link's own folder, so "top/sub/up" leads back to "top".
    // A scan that followed it would go round without end.
    fs::create_directory_symlink("..", workspace.Path("top/sub/up"));
    // The target is not created, so this link names nothing.
    fs::create_symlink(workspace.Path("top/missing.txt"), workspace.Path("top/dangling.txt"));
    // A named pipe has a name like any file, but opening it to read would wait for a writer.
    ASSERT_EQ(::mkfifo(workspace.Path("top/pipe.txt").c_str(), 0600), 0);
    Drop({U16(workspace.Path("top"))});
    auto names = Column(1);
    // Sorted because this test is about which files are found, not their order.
    std::ranges::sort(names);
    EXPECT_EQ(names, (Paths{u"a", u"b"}));
    EXPECT_TRUE(messages.shown.empty()) << "the link back up would have found a.txt a second time";
}

// One file is there already, so the folder can add two before the limit of 3. The next file meets
// the full list, which gives the single warning and ends both the folder scan and the rest of the
// drop, "later/h.txt" included.
TEST_F(MainFormTest, AFullListStopsTheRestOfTheDropWithOneLimitWarning) {
    workspace.WriteSettings("MaxFileCount=3");
    Create();
    DropNewFiles(1, "first");
    for (int i = 0; i < 5; ++i) workspace.AddFile("folder/g" + std::to_string(i) + ".txt");
    const std::u16string after = workspace.AddFile("later/h.txt");
    Drop({U16(workspace.Path("folder")), after});
    EXPECT_EQ(form->GetFileCount(), 3);
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, text::kListFull, text::kCaptionWarning, MessageIcon::Warning);
    EXPECT_EQ(view.statusText, u"0% (0/3)");
}

// Two paths are dropped but one warning appears: the first refusal ends the drop.
TEST_F(MainFormTest, WithALimitOfZeroEveryDropWarnsBeforeAnythingElse) {
    workspace.WriteSettings("MaxFileCount=0");
    Create();
    Drop({workspace.AddFile("a/x.txt"), U16(workspace.Path("a"))});
    EXPECT_TRUE(form->IsListEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, text::kListFull, text::kCaptionWarning, MessageIcon::Warning);
}

TEST_F(MainFormTest, PathsThatNameNothingAndEmptyFoldersAddNothingAndSayNothing) {
    Create();
    DropNewFiles(2);
    // A build is run first so that the status line holds "100% (2/2)". Otherwise the reset at the
    // end of the test could not be told from a line left alone.
    view.outputPaths.push_back(U16(workspace.Path("song.pak")));
    form->MenuRunClick();
    // Removes the build's completion message, so that the list shows what the drop alone reported.
    messages.shown.clear();
    ASSERT_EQ(view.statusText, u"100% (2/2)");
    Drop({U16(workspace.Path("nowhere.txt")), workspace.AddFolder("empty")});
    EXPECT_EQ(form->GetFileCount(), 2);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(view.statusText, u"0% (0/2)") << "the count at rest replaces the end of the build";
}

// ---- Progress --------------------------------------------------------------------------------

TEST_F(MainFormTest, TheStatusLineCountsPastSixteenBits) {
    Create();
    struct Case {
        int32_t total;
        int steps;
        const char16_t* expected;
    };
    // The percentage is done * 100 / total in whole numbers: 65537 of 70000 is 93.6 and shows as
    // 93. Totals from 0x10000 up no longer fit in 16 bits, and a counter of that size would wrap
    // to 0 there. A total of zero must give 0% and not divide.
    const Case cases[] = {
        {3, 2, u"66% (2/3)"},  // cut, not rounded
        {0x10000, 0, u"0% (0/65536)"},
        {0x10000, 0x10000, u"100% (65536/65536)"},
        {70000, 65537, u"93% (65537/70000)"},
        {0, 0, u"0% (0/0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The cases share one form, so the position left by the one before has to be cleared
        // before the new total is shown.
        form->ResetProgressPosition();
        form->SetProgressTotal(c.total);
        form->UpdateProgressText();
        // The build's own callback, as a long build calls it entry by entry.
        for (int i = 0; i < c.steps; ++i) TMainForm::BuildProgressCallback(&*form, i, c.total);
        EXPECT_EQ(view.statusText, c.expected);
    }
}

// ---- New ---------------------------------------------------------------------------------------

struct NewCase {
    friend void PrintTo(const NewCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    int files;
    bool confirm;
    // Also says how many messages to expect: one with an answer, none without.
    std::optional<MessageAnswer> answer;  // nullopt: no question is expected
    bool cleared;
};

class NewTest : public MainFormTest, public ::testing::WithParamInterface<NewCase> {};

TEST_P(NewTest, ClearsAfterTheQuestionIfAny) {
    const auto& param = GetParam();
    workspace.WriteSettings(param.confirm ? "EnableConfirmNew=1" : "EnableConfirmNew=0");
    Create();
    if (param.files > 0) DropNewFiles(param.files);
    // The answer is queued before the click, because the question is asked and answered within
    // MenuNewClick.
    if (param.answer) messages.answers.push_back(*param.answer);
    form->MenuNewClick();
    ASSERT_EQ(messages.shown.size(), param.answer ? 1u : 0u);
    if (param.answer) {
        ExpectMessage(0, text::kConfirmClearList, text::kCaptionConfirm, MessageIcon::Question,
                      MessageButtons::YesNo);
    }
    // A refused question has to leave the list and its count untouched.
    EXPECT_EQ(form->IsListEmpty(), param.cleared);
    EXPECT_EQ(view.statusText, param.cleared ? u"0% (0/0)" : u"0% (0/2)");
}

// On an empty list there is nothing to lose, so no question comes even with the confirmation on.
// Its "cleared" is true because the list is empty afterwards as it was before.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewTest,
    ::testing::Values(NewCase{"EmptyListAsksNothing", 0, true, std::nullopt, true},
                      NewCase{"AnsweredNo", 2, true, kNo, false},
                      NewCase{"AnsweredYes", 2, true, kYes, true},
                      NewCase{"ConfirmationOff", 2, false, std::nullopt, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Run ---------------------------------------------------------------------------------------

TEST_F(MainFormTest, RunOnAnEmptyListShowsTheErrorAndNoDialog) {
    Create();
    form->MenuRunClick();
    // The check for an empty list comes before the dialog, so the user isn't asked for a file name
    // in vain.
    EXPECT_EQ(view.saveDialogs, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, text::kRunOnEmptyList, text::kCaptionError, MessageIcon::Error);
}

TEST_F(MainFormTest, CancellingTheSaveDialogChangesNothing) {
    Create();
    DropNewFiles(2);
    // A nullopt output path plays the part of a cancelled dialog.
    view.outputPaths.push_back(std::nullopt);
    form->MenuRunClick();
    EXPECT_EQ(view.saveDialogs, 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(view.statusText, u"0% (0/2)");
    // Nothing was painted, so the build did not even begin its count.
    EXPECT_TRUE(view.paintedStatusTexts.empty());
    EXPECT_FALSE(fs::exists(workspace.Path("song.pak")));
}

// Follows a build from the list to the archive's bytes. One type comes from the default, one from
// the settings and one from the pop-up command, to show that the build uses what the rows say and
// doesn't look the extension up again.
TEST_F(MainFormTest, ABuildCountsUpInTheStatusLineAndStoresTheRowsAsTheyStand) {
    workspace.WriteSettings("", "[ExtNot]\ndat=\n");
    Create();
    const Paths paths = {workspace.AddFile("in/a.txt", "plain"), workspace.AddFile("in/b.dat", "\x01\x02"),
                         workspace.AddFile("in/c.txt", "\xF0")};
    Drop(paths);
    form->SelectRows(3, 3);
    // By its extension c.txt would be type 0. The change touches row 3 alone, and a.txt with the
    // same extension stays as it is.
    form->MenuENCTChangeClick(3);  // c.txt to Not by hand
    const std::u16string out = U16(workspace.Path("song.pak"));
    view.outputPaths.push_back(out);
    form->MenuRunClick();

    // Three entries give four texts, since the starting 0% is painted before the first entry. The
    // percentages are cut, so 2 of 3 shows 66.
    EXPECT_EQ(view.paintedStatusTexts, (Paths{u"0% (0/3)", u"33% (1/3)", u"66% (2/3)", u"100% (3/3)"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, text::kBuildCompleted, out, MessageIcon::Information);
    EXPECT_EQ(Column(0), paths) << "a build leaves the list as it was";

    const Archive archive = readArchive(readFile(workspace.Path("song.pak")));
    ASSERT_EQ(archive.entries.size(), 3u);
    const std::string names[] = {"a", "b", "c"};
    const std::string exts[] = {"txt", "dat", "txt"};
    const uint8_t types[] = {0, 3, 3};
    // Type 0 keeps the bytes as they are. Type 3 inverts every bit: 0x01 becomes 0xFE, 0x02
    // becomes 0xFD and 0xF0 becomes 0x0F.
    const Bytes stored[] = {bytesOf("plain"), {0xFE, 0xFD}, {0x0F}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(archive.entries[i].name, names[i]);
        EXPECT_EQ(archive.entries[i].ext, exts[i]);
        EXPECT_EQ(archive.entries[i].encodeType, types[i]);
        EXPECT_EQ(archive.entries[i].stored, stored[i]);
    }
}

TEST_F(MainFormTest, AFailedBuildLeavesTheCountOfRecordedEntriesAndNoFile) {
    Create();
    const Paths paths = DropNewFiles(3);
    // The file disappears after it was listed, so the drop accepts it and the build fails on the
    // second of three entries.
    fs::remove(U8(paths[1]));
    view.outputPaths.push_back(U16(workspace.Path("song.pak")));
    form->MenuRunClick();
    ASSERT_EQ(messages.shown.size(), 1u) << "the build's own message, nothing after it";
    ExpectMessage(0, text::fileFailure(paths[1], text::kFileOpenFailed), text::kCaptionError,
                  MessageIcon::Error);
    // One entry was recorded before the failure, and the count stays there instead of going back
    // to zero.
    EXPECT_EQ(view.statusText, u"33% (1/3)");
    // The output had already been started for the first entry, so a failed build also has to
    // remove what it wrote.
    EXPECT_FALSE(fs::exists(workspace.Path("song.pak")));
}

// ---- Exit ----------------------------------------------------------------------------------------

TEST_F(MainFormTest, ExitOnlyAsksTheWindowToClose) {
    Create();
    form->MenuExitClick();
    // The command posts a close request and decides nothing. Asking here as well would put the
    // question twice, because CloseQuery asks it on the way out.
    EXPECT_EQ(view.closesPosted, 1);
    EXPECT_TRUE(messages.shown.empty()) << "the question belongs to the close itself";
}

struct CloseCase {
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    bool confirm;
    std::optional<MessageAnswer> answer;
    bool closes;
};

class CloseTest : public MainFormTest, public ::testing::WithParamInterface<CloseCase> {};

// The return value of CloseQuery tells the window whether it may close. With the setting off it is
// true without a question.
TEST_P(CloseTest, ACloseRequestAsksWhileTheSettingIsOn) {
    const auto& param = GetParam();
    // The confirmation is on by default, so the first case leaves the key out and tests that
    // default too.
    workspace.WriteSettings(param.confirm ? "" : "EnableConfirmExit=0");
    Create();
    DropNewFiles(1);
    if (param.answer) messages.answers.push_back(*param.answer);
    EXPECT_EQ(form->CloseQuery(), param.closes);
    ASSERT_EQ(messages.shown.size(), param.answer ? 1u : 0u);
    if (param.answer) {
        ExpectMessage(0, text::kConfirmExit, text::kCaptionConfirm, MessageIcon::Question,
                      MessageButtons::YesNo);
    }
    // Answering the question doesn't clear the list, which matters when the user says no and goes
    // on working.
    EXPECT_EQ(form->GetFileCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseTest,
                         ::testing::Values(CloseCase{"ConfirmationOff", false, std::nullopt, true},
                                           CloseCase{"AnsweredNo", true, kNo, false},
                                           CloseCase{"AnsweredYes", true, kYes, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Reload settings ---------------------------------------------------------------------------

struct TrimCase {
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // The new MaxFileCount, which is below the five files in the list.
    int limit;
    MessageAnswer answer;
    int filesLeft;
};

class TrimTest : public MainFormTest, public ::testing::WithParamInterface<TrimCase> {};

// The form starts with the default limit, and the settings file is written after the drop, so the
// lower limit arrives through the reload.
TEST_P(TrimTest, ALoweredLimitTrimsTheListOnlyWhenAnsweredYes) {
    const auto& param = GetParam();
    Create();
    const Paths paths = DropNewFiles(5);
    workspace.WriteSettings("MaxFileCount=" + std::to_string(param.limit));
    messages.answers.push_back(param.answer);
    form->MenuReloadConfigClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, text::kConfirmTrimList, text::kCaptionConfirm, MessageIcon::Question,
                  MessageButtons::YesNo);
    EXPECT_EQ(form->GetFileCount(), param.filesLeft);
    // Trimming cuts from the end: with a limit of 2 the first two files stay. With a limit of 0
    // the list is empty and shows its one blank row, hence the single empty string.
    EXPECT_EQ(Column(0), param.filesLeft == 0 ? Paths{u""} : Paths(paths.begin(), paths.begin() + param.filesLeft));
    EXPECT_EQ(view.statusText, u"0% (0/" + platform::utf8ToUtf16(std::to_string(param.filesLeft)) + u")");
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTest,
                         ::testing::Values(TrimCase{"Yes", 2, kYes, 2}, TrimCase{"No", 2, kNo, 5},
                                           TrimCase{"ZeroAndYes", 0, kYes, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MainFormTest, AListLeftAboveTheLimitTakesNoDropYetIsBuiltInFull) {
    Create();
    DropNewFiles(5);
    workspace.WriteSettings("MaxFileCount=2");
    // Declining the trim leaves five files under a limit of 2, the state that the rest of the test
    // is about.
    messages.answers.push_back(kNo);
    form->MenuReloadConfigClick();
    messages.shown.clear();

    Drop({workspace.AddFile("more/new.txt")});
    ASSERT_EQ(messages.shown.size(), 1u);
    // The limit is compared with the current count, so a list above it counts as full and not just
    // a list exactly at it.
    ExpectMessage(0, text::kListFull, text::kCaptionWarning, MessageIcon::Warning);
    EXPECT_EQ(form->GetFileCount(), 5);

    view.outputPaths.push_back(U16(workspace.Path("song.pak")));
    form->MenuRunClick();
    // The limit governs adding, not building: none of the five files is left out of the archive.
    EXPECT_EQ(readArchive(readFile(workspace.Path("song.pak"))).entries.size(), 5u);
}

// Type and level are fixed when a file is added. The first file keeps type 0 although "txt" is now
// in the Not list, so choices made by hand also survive a reload.
TEST_F(MainFormTest, AReloadKeepsTheRowsAndAppliesTheNewListsToNewFilesOnly) {
    Create();
    DropNewFiles(1, "old");
    workspace.WriteSettings("", "[ExtNot]\ntxt=\n");
    form->MenuReloadConfigClick();
    EXPECT_TRUE(messages.shown.empty()) << "within the limit: no question";
    Drop({workspace.AddFile("new/g.txt")});
    EXPECT_EQ(Column(3), (Paths{u"無圧縮", u"Not"}));
}

TEST_F(MainFormTest, AReloadThatCannotOpenTheSettingsChangesNothing) {
    Create();
    DropNewFiles(2);
    // The limit of 1 lies below the two files, so the trim question would appear if any of this
    // file were applied.
    workspace.WriteSettings("MaxFileCount=1");
    LockSettingsFile();
    {
        UnprivilegedScope unprivileged;
        form->MenuReloadConfigClick();
    }
    ASSERT_EQ(messages.shown.size(), 1u) << "no trim question after the error";
    EXPECT_EQ(messages.shown[0].caption, text::kApplicationTitle);
    // The old settings are still in force after the failure, not a half-read mix.
    EXPECT_EQ(form->Utils().MaxFileCount(), 200);
    EXPECT_EQ(form->GetFileCount(), 2);
    EXPECT_EQ(view.statusText, u"0% (0/2)");
}

// ---- About -------------------------------------------------------------------------------------

TEST_F(MainFormTest, AboutJoinsTheProgramTheManagerAndEveryPlugin) {
    Create();
    form->MenuAboutClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    const auto& about = messages.shown[0];
    EXPECT_EQ(about.caption, text::kAboutCaption);
    EXPECT_EQ(about.icon, MessageIcon::Information);
    EXPECT_EQ(about.buttons, MessageButtons::Ok);
    // The program and the manager stand first in a fixed order, so the start of the text is
    // compared exactly. A change to either version text has to be repeated here.
    EXPECT_TRUE(about.text.starts_with(
        u"brimforge.exe:\r\n    v0.5 [20080330]\r\nLumbraManager.dll:\r\n    Interface.3 Test 2008/03/30 (1)\r\n\r\n"))
        << U8(about.text);
    // Plug-ins are looked for anywhere in the text, so this test doesn't depend on the order in
    // which they are loaded.
    EXPECT_NE(about.text.find(u"PlainEncode.dll:\r\n    Interface."), std::u16string::npos);
    EXPECT_NE(about.text.find(u"InvertEncode.dll:\r\n    Interface."), std::u16string::npos);
}

TEST_F(MainFormTest, AboutWithoutPluginsEndsWithTheFailureText) {
    brimforge::LumbraManagerFunctions manager = brimforge::LinkedLumbraManager();
    // Replaces one function in a local copy of the table and leaves the others linked. The call
    // reports success with a count of zero, so the failure text has to come from the empty count.
    manager.GetPluginCount = [](uint32_t* count) -> int32_t {
        *count = 0;
        return 1;
    };
    Create(manager);
    form->MenuAboutClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.ends_with(u"(1)\r\n\r\n" + std::u16string(text::kPluginVersionFailed)));
}

TEST_F(MainFormTest, AnErrorThatACommandDoesNotExpectIsShownInTheApplicationsBox) {
    brimforge::LumbraManagerFunctions manager = brimforge::LinkedLumbraManager();
    // Stands for any exception a command doesn't handle itself. Its own text is shown, and the
    // application's title as the caption tells it from an error the command foresaw.
    manager.GetPluginCount = [](uint32_t*) -> int32_t { throw std::runtime_error("registry gone"); };
    Create(manager);
    form->MenuAboutClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    ExpectMessage(0, u"registry gone", text::kApplicationTitle, MessageIcon::Error);
}

// ---- The pop-up menu ---------------------------------------------------------------------------

TEST_F(MainFormTest, ThePopupMenuChangesOnlyItsOwnColumnOfTheSelectedRows) {
    workspace.WriteSettings("QuenzaCompressionLevel=5", "[ExtQuenza]\ntxt=\n");
    Create();
    DropNewFiles(4);
    // The ends are given in reverse order and still select rows 2 and 3.
    form->SelectRows(3, 2);
    menus::RunMenuCommand(*form, popupItem("MenuENCTNot"));
    EXPECT_EQ(Column(3), (Paths{u"Quenza", u"Not", u"Not", u"Quenza"}));
    // Choosing a type by menu doesn't touch the level, although a file added as Not would get
    // level 0.
    EXPECT_EQ(Column(4), (Paths{u"5", u"5", u"5", u"5"})) << "the level stays with the new type";
    menus::RunMenuCommand(*form, popupItem("MenuCMPLSlow"));
    EXPECT_EQ(Column(4), (Paths{u"5", u"4", u"4", u"5"}));
    EXPECT_EQ(Column(3), (Paths{u"Quenza", u"Not", u"Not", u"Quenza"}));
    // Going back to the uncompressed type changes the type column once more and again leaves the
    // levels alone.
    menus::RunMenuCommand(*form, popupItem("MenuENCTStore"));
    EXPECT_EQ(Column(3), (Paths{u"Quenza", u"無圧縮", u"無圧縮", u"Quenza"}));
    EXPECT_TRUE(messages.shown.empty());
}

// The blank row can be selected but is no file, so type, level and delete must all pass over it.
// The delete confirmation is on by default here and still no question comes.
TEST_F(MainFormTest, ThePopupMenuOnAnEmptyListChangesNothingAndAsksNothing) {
    Create();
    for (const char* item : {"MenuENCTQuenza", "MenuCMPLMaximum", "MenuDelete"}) {
        menus::RunMenuCommand(*form, popupItem(item));
    }
    EXPECT_EQ(Column(3), Paths{u""});
    EXPECT_EQ(Column(4), Paths{u""});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(view.statusText, u"0% (0/0)");
}

struct DeleteCase {
    friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // Grid rows, counted from 1 below the header, both ends included.
    int top, bottom;
    bool confirm;
    std::optional<MessageAnswer> answer;
    std::vector<int> left;  // the numbers of the files that stay, in order
};

class DeleteTest : public MainFormTest, public ::testing::WithParamInterface<DeleteCase> {};

// Files are dropped into an empty list, so file n starts in row n and the expected column can be
// worked out from the numbers that stay.
TEST_P(DeleteTest, RemovesTheSelectedRunAndMovesTheRestUp) {
    const auto& param = GetParam();
    workspace.WriteSettings(param.confirm ? "" : "EnableConfirmDelete=0");
    Create();
    const Paths paths = DropNewFiles(5);
    form->SelectRows(param.top, param.bottom);
    if (param.answer) messages.answers.push_back(*param.answer);
    menus::RunMenuCommand(*form, popupItem("MenuDelete"));
    ASSERT_EQ(messages.shown.size(), param.answer ? 1u : 0u);
    if (param.answer) {
        ExpectMessage(0, text::kConfirmDelete, text::kCaptionConfirm, MessageIcon::Question,
                      MessageButtons::YesNo);
    }
    Paths expected;
    // File numbers count from 1 and the vector from 0.
    for (int file : param.left) expected.push_back(paths[static_cast<size_t>(file - 1)]);
    if (expected.empty()) expected.push_back(u"");  // the blank row of the empty list
    EXPECT_EQ(Column(0), expected);
    const auto count = platform::utf8ToUtf16(std::to_string(param.left.size()));
    // The total in the status line has to follow the deletion at once, without waiting for another
    // drop.
    EXPECT_EQ(view.statusText, param.left.empty() ? u"0% (0/0)" : u"0% (0/" + count + u")");
}

// Deleting rows 2 and 3 of five leaves 1, 4 and 5, in that order. The last row and the whole list
// are cases of their own, because there nothing is left below to move up, and deleting everything
// has to bring the blank row back.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTest,
    ::testing::Values(DeleteCase{"MiddleRun", 2, 3, true, kYes, {1, 4, 5}},
                      DeleteCase{"AnsweredNo", 2, 3, true, kNo, {1, 2, 3, 4, 5}},
                      DeleteCase{"LastRow", 5, 5, false, std::nullopt, {1, 2, 3, 4}},
                      DeleteCase{"EveryRow", 1, 5, false, std::nullopt, {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace lumbra::test
