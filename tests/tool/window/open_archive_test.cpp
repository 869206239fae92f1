// An archive opened into the window's list through TMainForm: its rows, the refusals that
// leave the list as it was, the edits and their marks, and the question before unbuilt changes
// are dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/utf16.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/scripted_messages.h"
#include "tests/tool/window/scripted_view.h"
#include "tests/tool/window/window_workspace.h"
#include "tool/messages/messages.h"
#include "tool/window/main_form.h"
#include "tool/window/main_menus.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;
namespace text = brimforge::text;
using brimforge::FileListGrid;
using brimforge::MessageAnswer;
using brimforge::MessageIcon;
using brimforge::TMainForm;
using Paths = std::vector<std::u16string>;

// Used for text handed to GoogleTest or compared with narrow strings, since the form and the view
// deal in UTF-16.
std::string U8(std::u16string_view text) { return platform::utf16ToUtf8(text); }

// 2008-06-15 12:00 UTC: the same day in every time zone.
constexpr uint64_t kMidJune2008 = 128580048000000000ull;

// PackSong gives this type to entry c, which the list then shows as "Unknown", with
// kLevelPreEncoded in place of a level.
constexpr int32_t kUnknownType = 7;

class OpenArchiveTest : public ::testing::Test {
public:  // the cases of a table reach them too
    WindowWorkspace workspace;
    ScriptedMessageScope scope;
    // Bound to what scope holds, so it has to be declared after scope.
    ScriptedMessages& messages = *scope.messages;
    ScriptedView view;
    // Optional so that SetUp can create it once the other members exist, and so that a test can
    // end it early with reset() and look at what its destruction does.
    std::optional<TMainForm> form;

    void SetUp() override {
        form.emplace(view, workspace.ProgramPath());
        form->FormCreate();
        // The message counts in the tests start from zero only if creating the form shows nothing.
        ASSERT_TRUE(messages.shown.empty());
    }

    // Store, Not, an entry of a type no plug-in decodes, and an empty one without extension.
    std::u16string PackSong(const std::string& fileName = "song.pak") {
        // Two stored bytes against a declared decoded size of 5. This is the one entry whose two
        // sizes differ, so a list that swapped the size columns would be caught in row 3.
        PackedEntry unknown{"c", "bin", bytesOf("\x09\x09"), 5, kUnknownType, 1, {}, kMidJune2008};
        // The order here is the order of the rows: a, b, c and empty become rows 1 to 4, and tests
        // address them by those numbers.
        packArchive(workspace.Path(fileName),
                    {storeEntry("a", "txt", bytesOf("alpha"), kMidJune2008),
                     notEntry("b", "dat", {1, 2, 3}, kMidJune2008), unknown,
                     storeEntry("empty", "", {}, kMidJune2008)});
        return U16(workspace.Path(fileName));
    }

    // Copies the cells, so a row saved before an edit can still be compared with the row after it.
    std::vector<std::u16string> Row(int32_t row) const {
        const auto& cells = form->Grid().RowAt(row);
        return {cells.begin(), cells.end()};
    }

    // Entries begin at row 1, and RowCount() includes row 0: with four entries the loop visits
    // rows 1 to 4.
    std::vector<int32_t> MarkedRows() const {
        std::vector<int32_t> rows;
        for (int32_t row = 1; row < form->Grid().RowCount(); ++row) {
            if (form->IsRowMarked(row)) rows.push_back(row);
        }
        return rows;
    }

    // Runs the item through the menu table instead of calling the handler, so the link between an
    // item's name and its command is tested as well.
    void RunPopupItem(std::string_view name) {
        for (const auto& item : brimforge::menus::PopupListEdit()) {
            // Children are looked at before the item that holds them, and the first match ends the
            // search.
            for (const auto& child : item.submenu) {
                if (child.name == name) return brimforge::menus::RunMenuCommand(*form, child);
            }
            if (item.name == name) return brimforge::menus::RunMenuCommand(*form, item);
        }
        // FAIL leaves only this helper. The calling test is marked as failed but carries on with
        // its next statement.
        FAIL() << "no pop-up item " << name;
    }
};

TEST_F(OpenArchiveTest, ListsEveryEntryInArchiveOrderAndNamesTheArchiveInTheTitle) {
    const std::u16string path = PackSong();
    // Queued first, because the open command takes its path from the view while it runs.
    view.archivePaths.push_back(path);
    // The command is picked by its position in the first menu, so inserting an item before it
    // makes this test run another command.
    brimforge::menus::RunMenuCommand(*form, brimforge::menus::MainMenu()[0].submenu[1]);

    // GoogleTest evaluates the streamed part only on failure, so at(0) is not reached while the
    // list of messages is empty.
    EXPECT_TRUE(messages.shown.empty()) << U8(messages.texts().at(0));
    ASSERT_EQ(form->GetFileCount(), 4);
    // The hour shown depends on the local time zone. Only the date is checked, and the cell itself
    // then serves as the expected time of all four rows, which were packed with the same time.
    const std::u16string time = form->Grid().Cell(brimforge::kColumnTime, 1);
    EXPECT_TRUE(time.starts_with(u"2008-06-15 ")) << U8(time);
    // Path, name, extension, type, level (as unpack finds it), decoded and stored size, time.
    const std::vector<std::vector<std::u16string>> rows{
        {u"", u"a", u"txt", u"無圧縮", u"0", u"5", u"5", time},
        {u"", u"b", u"dat", u"Not", u"0", u"3", u"3", time},
        {u"", u"c", u"bin", u"Unknown", std::u16string(text::kLevelPreEncoded), u"5", u"2", time},
        {u"", u"empty", u"", u"無圧縮", u"0", u"0", u"0", time},
    };
    // Rows count from 1 and archive entries from 0, so row 3 must point to entry 2.
    for (int32_t row = 1; row <= 4; ++row) {
        EXPECT_EQ(Row(row), rows[static_cast<size_t>(row - 1)]) << "row " << row;
        EXPECT_EQ(form->Grid().Origin(row).archiveEntry, static_cast<uint32_t>(row - 1));
    }
    EXPECT_EQ(U8(view.title), "song.pak - brimforge");
    EXPECT_EQ(view.proposedOutputPath, path) << "the save dialog proposes the opened archive";
    EXPECT_EQ(view.statusText, u"0% (0/4)");
    EXPECT_TRUE(MarkedRows().empty());
    EXPECT_FALSE(form->HasUnbuiltChanges());

    messages.answers.push_back(MessageAnswer::Yes);  // to clear the list, as before
    // Clearing the list also lets go of the archive: the title loses its name and OpenedArchive()
    // turns empty.
    form->MenuNewClick();
    EXPECT_EQ(U8(view.title), "brimforge");
    EXPECT_FALSE(form->OpenedArchive());
}

TEST_F(OpenArchiveTest, WhatCannotBeOpenedIsToldAndTheListStaysAsItWas) {
    const Bytes sound = readFile(U8(PackSong()));
    // Works on a copy of the sound bytes, so the damage of one case doesn't carry over into the
    // next.
    const auto damaged = [&](const std::function<void(Bytes&)>& change) {
        Bytes bytes = sound;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::optional<Bytes> file;  // nullopt: no file at all
        std::u16string_view message;
        const char* faultNamed;  // a piece of the message's first fault
    };
    const Case cases[] = {
        {"no file", std::nullopt, text::kArchiveUnreadable, ""},
        {"not an archive", bytesOf("Lumbrb and then some"), text::kNotAnArchive, ""},
        {"empty file", Bytes{}, text::kNotAnArchive, ""},
        {"truncated", damaged([](Bytes& b) { b.pop_back(); }), text::kArchiveDamaged, "byte"},
        // Entry a's first stored byte, resealed so that only its own CRC is at fault.
        {"an entry's CRC", damaged([](Bytes& b) { b[16] ^= 1, reseal(b); }), text::kArchiveDamaged,
         "entry 1 \"a.txt\""},
    };
    // One row from an ordinary file is listed beforehand. After each refusal the row, its path and
    // the title without an archive name must be unchanged.
    const Paths listed{workspace.AddFile("listed/x.txt")};
    form->WMDropFiles(listed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        const fs::path file = workspace.Path(std::string("bad/") + c.what + ".pak");
        // The folder is made even for the case without a file, so there it is the file alone that
        // is absent.
        fs::create_directories(file.parent_path());
        if (c.file) writeFile(file, *c.file);
        EXPECT_FALSE(form->OpenArchive(U16(file)));
        ASSERT_EQ(messages.shown.size(), 1u);
        const auto& message = messages.shown[0];
        // Only the beginning is compared, because details of the fault may follow the fixed text.
        // The next check looks for those details.
        EXPECT_TRUE(message.text.starts_with(c.message)) << U8(message.text);
        EXPECT_NE(U8(message.text).find(c.faultNamed), std::string::npos) << U8(message.text);
        EXPECT_EQ(message.caption, U16(file));
        EXPECT_EQ(message.icon, MessageIcon::Error);
        EXPECT_EQ(form->GetFileCount(), 1);
        EXPECT_EQ(form->Grid().Cell(brimforge::kColumnFileFullPath, 1), listed[0]);
        EXPECT_EQ(U8(view.title), "brimforge");
        EXPECT_FALSE(form->OpenedArchive());
    }
}

TEST_F(OpenArchiveTest, EditsMarkWhatTheNextBuildChanges) {
    const std::u16string replacement = workspace.AddFile("new/a.txt", "replaced");
    const Paths added{workspace.AddFile("new/d.txt", "added"), workspace.AddFile("new/e.txt")};
    // An edit gets the fixture as its argument, so it can reach the form, the view and the message
    // script. The list of marked rows is compared exactly, so a mark too many fails as well as one
    // too few.
    struct Case {
        const char* what;
        std::function<void(OpenArchiveTest&)> edit;
        std::vector<int32_t> marked;
        int32_t fileCount;
    };
    // Rows 1 to 4 come from the archive. One file dropped onto row 3 replaces that row, while two
    // files dropped onto row 1 leave it alone and are appended as rows 5 and 6, both marked.
    const Case cases[] = {
        {"replaced through the dialog",
         [&](OpenArchiveTest& t) {
             t.form->SelectRows(2, 2);
             t.view.replacementPaths.push_back(replacement);
             t.RunPopupItem("MenuReplace");
         },
         {2}, 4},
        {"a file dropped onto a row",
         [&](OpenArchiveTest& t) { t.form->WMDropFilesOnRow(Paths{replacement}, 3); }, {3}, 4},
        {"two files dropped onto a row are added",
         [&](OpenArchiveTest& t) { t.form->WMDropFilesOnRow(added, 1); }, {5, 6}, 6},
        {"a level that differs",
         [&](OpenArchiveTest& t) {
             // The arguments are the first and the last row, both included, so 1 and 2 select two
             // rows and both are expected to be marked.
             t.form->SelectRows(1, 2);
             t.RunPopupItem("MenuCMPLFast");
         },
         {1, 2}, 4},
        {"the type the rows have already",
         [&](OpenArchiveTest& t) {
             // Row 1 is stored already, so choosing Store changes nothing: no mark, and no unbuilt
             // change either.
             t.form->SelectRows(1, 1);
             t.RunPopupItem("MenuENCTStore");
         },
         {}, 4},
        {"a deleted row",
         [&](OpenArchiveTest& t) {
             // Deleting asks first, so the answer has to be waiting before the menu item runs.
             t.messages.answers.push_back(MessageAnswer::Yes);
             t.form->SelectRows(2, 2);
             t.RunPopupItem("MenuDelete");
         },
         {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Packing and opening again gives each case four unmarked rows, whatever the case before
        // did. Messages from opening are cleared, so those checked below come from the edit.
        ASSERT_TRUE(form->OpenArchive(PackSong()));
        messages.shown.clear();
        c.edit(*this);
        EXPECT_EQ(MarkedRows(), c.marked);
        EXPECT_EQ(form->GetFileCount(), c.fileCount);
        // Making a std::string compares the text and not the pointers. The deleted row shows why
        // marks alone can't answer this: no remaining row is marked, yet the next build would
        // differ.
        EXPECT_EQ(form->HasUnbuiltChanges(), c.what != std::string("the type the rows have already"));
        // An edit may ask a yes or no question, but a message with other buttons, such as an
        // error, fails the case.
        for (const auto& message : messages.shown) {
            EXPECT_EQ(message.buttons, brimforge::MessageButtons::YesNo) << U8(message.text);
        }
    }
    // A replaced row keeps name, extension, type and level, and shows the file.
    ASSERT_TRUE(form->OpenArchive(PackSong()));
    ASSERT_TRUE(form->ReplaceRow(1, replacement));
    const auto row = Row(1);
    EXPECT_EQ(row[brimforge::kColumnFileFullPath], replacement);
    // The range covers columns 1 to 4, which are name, extension, type and level. Column 0, the
    // path, is checked on its own above.
    EXPECT_EQ((std::vector<std::u16string>{row.begin() + 1, row.begin() + 5}),
              (std::vector<std::u16string>{u"a", u"txt", u"無圧縮", u"0"}));
    // "replaced" has 8 bytes. The stored size stays blank, as the file has not been encoded yet.
    EXPECT_EQ(row[brimforge::kColumnDecodedSize], u"8");
    EXPECT_EQ(row[brimforge::kColumnStoredSize], u"");
    // The row still belongs to entry 0, now with the flag for a replacement set.
    EXPECT_EQ(form->Grid().Origin(1), (brimforge::RowOrigin{0, true}));
}

// The three attempts come in by different routes: a direct call, the dialog and a drop. Each must
// show exactly one message and leave the row, the marks and the unbuilt state alone.
TEST_F(OpenArchiveTest, AReplacementThatCannotBeTakenChangesNothing) {
    const std::u16string folder = workspace.AddFolder("folder");
    struct Case {
        const char* what;
        std::function<void(OpenArchiveTest&)> attempt;
        std::u16string_view message;
    };
    const Case cases[] = {
        {"a file that is gone",
         [](OpenArchiveTest& t) { t.form->ReplaceRow(1, U16(t.workspace.Path("gone.txt"))); },
         text::kReplacementUnreadable},
        {"a folder through the dialog",
         [&](OpenArchiveTest& t) {
             t.view.replacementPaths.push_back(folder);
             t.form->MenuReplaceClick();
         },
         text::kReplacementUnreadable},
        {"a folder dropped onto a row",
         [&](OpenArchiveTest& t) { t.form->WMDropFilesOnRow(Paths{folder}, 1); },
         text::kReplaceWithFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(form->OpenArchive(PackSong()));
        // Taken after opening and before the attempt, so the whole row can be compared and not
        // just its path.
        const auto before = Row(1);
        messages.shown.clear();
        c.attempt(*this);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(Row(1), before);
        EXPECT_TRUE(MarkedRows().empty());
        EXPECT_FALSE(form->HasUnbuiltChanges());
    }
}

// The question appears only if there are unbuilt changes and the setting is on. The cases switch
// off one condition at a time, and try both answers when the two hold.
TEST_F(OpenArchiveTest, OpeningOverUnbuiltChangesAsksWhileTheNewListSettingIsOn) {
    const std::u16string song = PackSong();
    const std::u16string other = PackSong("other.pak");
    struct Case {
        const char* what;
        bool confirmSetting;
        bool changed;
        std::optional<MessageAnswer> answer;  // nullopt: no question is due
        bool opens;
    };
    const Case cases[] = {
        {"changes, answered yes", true, true, MessageAnswer::Yes, true},
        {"changes, answered no", true, true, MessageAnswer::No, false},
        {"changes, the setting off", false, true, std::nullopt, true},
        {"nothing changed", true, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written settings take effect through the reload, which therefore comes before the
        // archive is opened and changed.
        workspace.WriteSettings(c.confirmSetting ? "" : "EnableConfirmNew=0");
        form->MenuReloadConfigClick();
        ASSERT_TRUE(form->OpenArchive(song));
        // A dropped file is appended to the list, which is enough to count as an unbuilt change.
        if (c.changed) form->WMDropFiles(Paths{workspace.AddFile("more/z.txt")});
        messages.shown.clear();
        if (c.answer) messages.answers.push_back(*c.answer);
        // Queued in every case, even where the answer is no and the open dialog is not reached.
        view.archivePaths.push_back(other);
        form->MenuOpenClick();
        EXPECT_EQ(messages.shown.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(messages.shown[0].text, text::kConfirmDiscardChanges);
        }
        // Takes out the unused path, so that it doesn't stay queued for a later dialog.
        if (!c.opens) view.archivePaths.clear();  // the dialog never came
        EXPECT_EQ(U8(view.title), c.opens ? "other.pak - brimforge" : "song.pak - brimforge");
    }
}


// ---- Building an opened archive again --------------------------------------------------------

class RebuildTest : public OpenArchiveTest {
public:
    // Files the window packs itself, so that every edit has a reference: the same files,
    // changed the same way, built from scratch.
    Paths sources;
    // Rows 1 to 3 of this archive are a.txt, b.txt and c.dat, in the order of sources.
    std::u16string song;

    void SetUp() override {
        OpenArchiveTest::SetUp();
        sources = {workspace.AddFile("in/a.txt", "alpha"), workspace.AddFile("in/b.txt", "bravo"),
                   workspace.AddFile("in/c.dat", "charlie")};
        song = BuildFromFiles(sources, "song.pak");
    }

    // A fresh list of the files, with the edit made on it, built to fileName.
    std::u16string BuildFromFiles(const Paths& files, const std::string& fileName,
                                  const std::function<void(TMainForm&)>& edit = {}) {
        // A view and a form of its own keep the fixture's form, with its opened archive and edits,
        // untouched. The message script is shared with it, however.
        ScriptedView freshView;
        TMainForm fresh(freshView, workspace.ProgramPath());
        fresh.FormCreate();
        fresh.WMDropFiles(files);
        // An empty function converts to false, so the default argument means no edit.
        if (edit) edit(fresh);
        const std::u16string out = U16(workspace.Path(fileName));
        freshView.outputPaths.push_back(out);
        fresh.MenuRunClick();
        // Removes this build's messages from the shared script, so callers count only their own.
        // Messages a caller had not yet read are lost too.
        messages.shown.clear();
        return out;
    }

    // Leaves the messages in place, unlike BuildFromFiles, because the tests check what the build
    // reported.
    void Build(const std::u16string& out) {
        view.outputPaths.push_back(out);
        form->MenuRunClick();
    }
};

TEST_F(RebuildTest, AnUnchangedListWritesTheOpenedArchiveAgainByteForByteAndOverItself) {
    // An entry of a type no plug-in knows is copied as well.
    const std::u16string packed = PackSong("packed.pak");
    for (const std::u16string& archive : {song, packed}) {
        SCOPED_TRACE(U8(archive));
        // Read before the build, since the output goes to the same path and replaces this file.
        const Bytes before = readFile(U8(archive));
        ASSERT_TRUE(form->OpenArchive(archive));
        messages.shown.clear();
        Build(archive);
        ASSERT_EQ(messages.shown.size(), 1u) << U8(messages.texts().back());
        EXPECT_EQ(messages.shown[0].text, text::kBuildCompleted);
        EXPECT_EQ(readFile(U8(archive)), before);
        // After the build the window still has this archive open, with no changes pending.
        EXPECT_EQ(form->OpenedArchive()->path, archive);
        EXPECT_FALSE(form->HasUnbuiltChanges());
    }
}

TEST_F(RebuildTest, EachEditGivesWhatAFreshBuildOfTheEditedFilesGives) {
    // Named b.txt like the file it replaces, because a replaced row keeps its old name while a
    // fresh list takes the name from the file. Another name would make the two archives differ.
    const std::u16string replacement = workspace.AddFile("new/b.txt", "a new bravo, longer");
    const std::u16string added = workspace.AddFile("new/d.txt", "delta");
    // For replace, delete and add, the reference files already are the outcome: deleting row 1
    // matches a fresh build of b.txt and c.dat. A change of type can't be expressed by a choice of
    // files, so there the same edit is also run on the fresh form.
    struct Case {
        const char* what;
        std::function<void(TMainForm&)> edit;
        Paths referenceFiles;  // the files a fresh list is built from
        bool editTheReferenceToo;
    };
    const Case cases[] = {
        {"replace", [&](TMainForm& f) { f.ReplaceRow(2, replacement); },
         {sources[0], replacement, sources[2]}, false},
        {"delete",
         [&](TMainForm& f) {
             f.SelectRows(1, 1);
             messages.answers.push_back(MessageAnswer::Yes);
             f.MenuDeleteClick();
         },
         {sources[1], sources[2]}, false},
        {"add", [&](TMainForm& f) { f.WMDropFiles(Paths{added}); }, {sources[0], sources[1], sources[2], added}, false},
        {"another type",
         [&](TMainForm& f) {
             // Covers all three rows, and runs once on the fresh form and once on the opened
             // archive.
             f.SelectRows(1, 3);
             f.MenuENCTChangeClick(3);
         },
         sources, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes songBytes = readFile(U8(song));
        // Opened again for each case, because the build of the case before left the window on its
        // own output.
        ASSERT_TRUE(form->OpenArchive(song));
        // Built before the edit under test, because BuildFromFiles clears the messages, and those
        // of the edit and its build are needed below.
        const std::u16string reference =
            BuildFromFiles(c.referenceFiles, std::string("reference-") + c.what + ".pak",
                           c.editTheReferenceToo ? c.edit : std::function<void(TMainForm&)>{});
        c.edit(*form);
        const std::u16string out = U16(workspace.Path(std::string("edited-") + c.what + ".pak"));
        Build(out);
        // Guards the call to back(). The count isn't fixed at one, since deleting adds its
        // question before the build's own message.
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, text::kBuildCompleted);
        EXPECT_EQ(readFile(U8(out)), readFile(U8(reference)));
        EXPECT_EQ(readFile(U8(song)), songBytes) << "the source stays";
        // Looks at the top level of the workspace only, as directory_iterator does not descend
        // into folders.
        for (const auto& file : fs::directory_iterator(workspace.Root())) {
            EXPECT_FALSE(file.path().extension() == ".d") << "decoded entries left behind: " << file.path();
        }
        // The list now shows the new archive, nothing marked.
        EXPECT_EQ(form->OpenedArchive()->path, out);
        EXPECT_TRUE(MarkedRows().empty());
        EXPECT_EQ(view.proposedOutputPath, out);
    }
}

// The build must notice that the file is no longer the one that was opened, by its length, its
// time or its absence. Otherwise it could combine the rows of one archive with the bytes of
// another.
TEST_F(RebuildTest, AnArchiveChangedBehindTheWindowsBackIsRefusedAndNothingIsWritten) {
    const fs::path songPath = U8(song);
    const Bytes original = readFile(songPath);
    const std::function<void()> changes[] = {
        // Another archive in its place, of another length.
        [&] { BuildFromFiles({sources[0]}, "song.pak"); },
        // The same length, another time.
        [&] {
            // The original bytes are written back so that the length stays equal, and the time is
            // then moved by a full hour, well beyond the resolution of file times.
            writeFile(songPath, original);
            fs::last_write_time(songPath, fs::last_write_time(songPath) - std::chrono::hours(1));
        },
        [&] { fs::remove(songPath); },
    };
    for (const auto& change : changes) {
        // The change before may have left another archive or no file, so the original is restored
        // before it is opened.
        writeFile(songPath, original);
        ASSERT_TRUE(form->OpenArchive(song));
        form->ReplaceRow(1, sources[1]);  // an edit, so that the build encodes something too
        change();
        // Empty bytes stand for a file that is gone, which lets one comparison after the builds
        // cover all three changes.
        const Bytes changed = fs::exists(songPath) ? readFile(songPath) : Bytes{};
        messages.shown.clear();
        // Building over the opened archive and building to another path must both be refused, as
        // both would take the kept entries from the changed file.
        for (const std::u16string& out : {song, U16(workspace.Path("other.pak"))}) {
            Build(out);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, text::kArchiveChangedSinceOpened);
            messages.shown.clear();
        }
        EXPECT_FALSE(fs::exists(workspace.Path("other.pak")));
        EXPECT_EQ(fs::exists(songPath) ? readFile(songPath) : Bytes{}, changed);
        // The refusal doesn't throw away the edit made before it.
        EXPECT_TRUE(form->HasUnbuiltChanges());
    }
}


// ---- Extraction ------------------------------------------------------------------------------

TEST_F(OpenArchiveTest, ExtractKeepsToTheFolderRefusesClashesAndReplacesOnlyWhenAllowed) {
    // On Windows, a.txt and A.TXT are the same file, and CON is a device name even with an
    // extension. The entry b.dat meets a file that is already in the target folder.
    packArchive(workspace.Path("names.pak"),
                {storeEntry("a", "txt", bytesOf("alpha")), storeEntry("A", "TXT", bytesOf("clash")),
                 storeEntry("CON", "txt", bytesOf("device")), storeEntry("b", "dat", bytesOf("new b"))});
    ASSERT_TRUE(form->OpenArchive(U16(workspace.Path("names.pak"))));
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        const bool replace = answer == MessageAnswer::Yes;
        SCOPED_TRACE(replace ? "replace" : "keep");
        // Each answer gets a folder of its own, so files from the first pass can't affect the
        // second.
        const fs::path folder = workspace.Path(replace ? "out-replace" : "out-keep");
        fs::create_directories(folder);
        writeFile(folder / "b.dat", "old b");
        messages.shown.clear();
        // One answer is enough: of the four entries, only b.dat leads to a question.
        messages.answers.push_back(answer);
        view.extractFolders.push_back(U16(folder));
        // Chosen by position like the open command above, so it too depends on the order of the
        // menu.
        brimforge::menus::RunMenuCommand(*form, brimforge::menus::MainMenu()[0].submenu[2]);

        // The question about b.dat comes first and the report last. The report appears after
        // either answer, because A.TXT and CON.txt are left out both times.
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].text, text::kConfirmReplaceFile);
        EXPECT_EQ(messages.shown[0].caption, U16(folder / "b.dat"));
        const std::u16string& report = messages.shown[1].text;
        EXPECT_TRUE(report.starts_with(text::kExtractIncomplete));
        EXPECT_NE(report.find(u"A.TXT: " + std::u16string(text::kExtractNameTaken)), std::u16string::npos);
        EXPECT_NE(report.find(u"CON.txt: " + std::u16string(text::kExtractNameRefused)), std::u16string::npos);
        // A file kept by the answer no counts as not extracted and is named in the report, while a
        // replaced one is not.
        EXPECT_EQ(report.find(u"b.dat: ") != std::u16string::npos, !replace);
        // Of the two clashing entries the first one wins: the file holds "alpha" and not "clash".
        EXPECT_EQ(readFile(folder / "a.txt"), bytesOf("alpha"));
        EXPECT_EQ(readFile(folder / "b.dat"), bytesOf(replace ? "new b" : "old b"));
        // Exactly a.txt and b.dat, so neither refused entry left a file under some other name.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    }
}

TEST_F(OpenArchiveTest, ADragOutWritesTheSelectionIntoAFolderOfItsOwnThatTheNextDragRemoves) {
    ASSERT_TRUE(form->OpenArchive(PackSong()));
    const std::u16string replacement = workspace.AddFile("new/x.bin", "replaced");
    // Row 2 now takes its content from a file on disk, while row 1 still comes from the archive.
    // The first drag covers both kinds.
    ASSERT_TRUE(form->ReplaceRow(2, replacement));
    form->SelectRows(1, 2);
    const Paths first = form->ExtractSelectionForDrag();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(fs::path(U8(first[0])).filename(), "a.txt");
    EXPECT_EQ(readFile(U8(first[0])), bytesOf("alpha"));
    EXPECT_EQ(readFile(U8(first[1])), bytesOf("replaced")) << "what the next build would hold";
    // Row 4 has no extension, so its file must be called "empty", without a trailing dot.
    form->SelectRows(4, 4);
    const Paths second = form->ExtractSelectionForDrag();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(fs::path(U8(second[0])).filename(), "empty");
    // The first drag's folder is gone by now, which is why its files were read before the second
    // call.
    EXPECT_FALSE(fs::exists(fs::path(U8(first[0])).parent_path()));
    const fs::path last = fs::path(U8(second[0])).parent_path();
    // Ends the form ahead of the fixture, so its cleanup can be observed. The form must not be
    // used after this.
    form.reset();
    EXPECT_FALSE(fs::exists(last)) << "the form's end removes the last drag's files";
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace lumbra::test
