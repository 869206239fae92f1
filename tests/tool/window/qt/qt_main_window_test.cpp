// The real Qt window on the offscreen platform: files and folders dropped through drop
// events, commands through the menu actions and their shortcuts, the save dialog and every
// message answered as a user would, and the archive that comes out.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>
#include <QtTest/QTest>
#include <QFileDialog>
#include <QLineEdit>
#include <memory>
#include <optional>

#include "tests/support/archive_reader.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/tool/window/qt/modal_script.h"
#include "tests/tool/window/window_workspace.h"
#include "tool/messages/messages.h"
#include "tool/window/qt/main_window.h"
#include "tool/window/qt/qt_message_backend.h"
#include "tool/window/qt/qt_text.h"
#include "tool/window/qt/window_font.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;
namespace text = brimforge::text;
using brimforge::qt::MainWindow;
using brimforge::qt::ToQString;

// The path's narrow string is read as UTF-8, so the result matches the path when that string is
// UTF-8 or plain ASCII.
QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// The texts a label showed each time it was painted.
class PaintedTexts : public QObject {
public:
    // Holds the label by reference and filters its events until destroyed, so the label must
    // outlive this object.
    explicit PaintedTexts(QLabel& label) : label_(label) { label_.installEventFilter(this); }
    ~PaintedTexts() override { label_.removeEventFilter(this); }
    QStringList texts;

protected:
    // Runs before the label handles the event, so it notes the text about to be painted. Returning
    // false lets the event go on to the label; true would swallow the paint. A text painted twice
    // is listed twice.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::Paint) texts << label_.text();
        return false;
    }

private:
    QLabel& label_;
};

// Member order matters because destruction runs in reverse. The window goes first, then script,
// whose destructor fails the test if an answer is left over, and then shown, which the Press
// answers refer to. Those answers run from script's timer, inside whatever event loop a dialog or
// a wait is spinning, so a test queues them before the action that opens the dialog.
class QtMainWindowTest : public ::testing::Test {
protected:
    WindowWorkspace workspace;
    brimforge::ScopedMessageBackend dialogs{std::make_shared<brimforge::qt::QtMessageBackend>()};
    std::vector<ShownMessage> shown;
    ModalScript script;
    std::unique_ptr<MainWindow> window;

    // Has to come before the accessors below, which look up children of window. Tests that need
    // settings write them before this call. A failed ASSERT here leaves just this helper, not the
    // test that called it.
    void Open() {
        window = std::make_unique<MainWindow>(workspace.ProgramPath());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QTableView& Grid() const { return *window->findChild<QTableView*>("StringGridList"); }
    QString Status() const { return window->findChild<QLabel*>("StatusText")->text(); }
    // ASSERT macros need a function returning void, so a missing action is reported by throwing,
    // which GoogleTest turns into a failure of the running test.
    QAction& Action(const char* name) const {
        auto* action = window->findChild<QAction*>(name);
        if (action == nullptr) throw std::invalid_argument(std::string("no action ") + name);
        return *action;
    }
    // data() without a role asks for the display text, so this compares what the user reads in the
    // cell.
    QString Cell(int row, int column) const {
        return Grid().model()->index(row, column).data().toString();
    }

    // Drags the paths onto the window the way a file manager does, offering copy and move,
    // and lets the window handle the drop. Returns the action the window took.
    Qt::DropAction Drop(const std::vector<fs::path>& paths, std::optional<QPoint> at = std::nullopt) {
        // Lives on the stack until the function returns, since both events below just point to it
        // and do not take ownership.
        QMimeData mime;
        QList<QUrl> urls;
        for (const auto& path : paths) urls << QUrl::fromLocalFile(Q(path));
        mime.setUrls(urls);
        // A position passed in must be in the window's coordinates, as RowCenter() gives it,
        // because the events go straight to the window and not to the grid.
        const QPoint where = at.value_or(Grid().geometry().center());
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(where, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers synchronously, so the accepted flag, and later the drop action, can
        // be read from the event object as soon as it returns.
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the window takes files from the desktop";
        QDropEvent drop(where, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        QCoreApplication::processEvents();  // the drop is handled as a message of its own
        return drop.dropAction();
    }
};

TEST_F(QtMainWindowTest, DroppedFilesAndAFolderAreBuiltThroughTheRunCommand) {
    // The ExtNot entry for dat is what gives b.dat the encoding Not in column 3 below, while a.txt
    // gets none of it.
    workspace.WriteSettings("", "[ExtNot]\ndat=\n");
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("brimforge"));
    EXPECT_EQ(Status(), QStringLiteral("0% (0/0)"));
    workspace.AddFile("in/a.txt", "alpha");
    workspace.AddFile("in/sub/b.dat", "\x01");
    EXPECT_EQ(Drop({workspace.Path("in/a.txt"), workspace.Path("in/sub")}), Qt::CopyAction)
        << "a move would have the file manager delete the files";
    // The folder contributes the file inside it and no row of its own: a.txt is row 0 and
    // sub/b.dat is row 1. The name in column 1 comes without the extension.
    ASSERT_EQ(Grid().model()->rowCount(), 2);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("b"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("Not"));
    EXPECT_EQ(Status(), QStringLiteral("0% (0/2)"));

    // The build runs inside the command, with no event loop between two entries: a status line
    // that is painted while it shows an entry in the middle was painted by the build itself.
    PaintedTexts painted(*window->findChild<QLabel*>("StatusText"));
    ShownSaveDialog dialog;
    // Both answers are queued before the trigger, because trigger() does not return until the
    // dialogs it opens are done. The path has no extension on purpose: the dialog adds its default
    // suffix, turning song into song.pak.
    script.Then(SaveAs(Q(workspace.Path("song")), dialog));
    script.Then(Press(QMessageBox::Ok, shown));
    Action("MenuRun").trigger();
    // One of two entries done is 1/2, hence 50%. After the command the label already reads 100%,
    // so this middle state can be seen only in the recorded paints.
    EXPECT_TRUE(painted.texts.contains(QStringLiteral("50% (1/2)"))) << painted.texts.join(", ").toStdString();

    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(dialog.title, ToQString(text::kSaveDialogTitle));
    EXPECT_EQ(dialog.nameFilters,
              (QStringList{QStringLiteral("Lumbra ファイル (*.pak)"), QStringLiteral("すべてのファイル (*.*)")}));
    EXPECT_EQ(dialog.defaultSuffix, QStringLiteral("pak"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, Q(workspace.Path("song.pak"))) << "the name typed got the default suffix";
    EXPECT_EQ(shown[0].text, ToQString(text::kBuildCompleted));
    EXPECT_EQ(shown[0].icon, QMessageBox::Information);
    EXPECT_EQ(shown[0].parent, window.get());
    EXPECT_EQ(Status(), QStringLiteral("100% (2/2)"));

    const Archive archive = readArchive(readFile(workspace.Path("song.pak")));
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].name, "a");
    EXPECT_EQ(archive.entries[0].stored, bytesOf("alpha"));
    EXPECT_EQ(archive.entries[1].name, "b");
    // Not encoding inverts each bit, so the byte 0x01 of b.dat is stored as 0xFE.
    EXPECT_EQ(archive.entries[1].stored, (Bytes{0xFE}));
}

TEST_F(QtMainWindowTest, TheSaveDialogProposesTheLastPathAndAsksBeforeReplacingAFile) {
    Open();
    workspace.AddFile("in/a.txt");
    Drop({workspace.Path("in/a.txt")});
    const QString out = Q(workspace.Path("out.pak"));
    ShownSaveDialog first;
    // The first run creates out.pak, so that the second run has a file to replace and a last path
    // to propose.
    script.Then(SaveAs(out, first));
    script.Then(Press(QMessageBox::Ok, shown));
    Action("MenuRun").trigger();
    ASSERT_TRUE(fs::exists(workspace.Path("out.pak")));

    ShownSaveDialog second;
    std::vector<ShownMessage> replaceQuestion;
    // Three answers for one command. Accepting the save dialog raises the replace question while
    // the dialog is still up; ModalScript remembers the dialog as answered, so the second answer
    // goes to the question and the third to the completion message.
    script.Then(SaveAs(out, second));
    script.Then(Press(QMessageBox::Yes, replaceQuestion));
    script.Then(Press(QMessageBox::Ok, shown));
    Action("MenuRun").trigger();

    EXPECT_EQ(script.Pending(), 0u);
    // The proposal is noted before SaveAs types into the name field, so it is the window's own
    // suggestion and not the path typed here.
    EXPECT_EQ(second.proposed, out);
    ASSERT_EQ(replaceQuestion.size(), 1u);
    EXPECT_TRUE(replaceQuestion[0].buttons.testFlag(QMessageBox::No));
    // The question went to its own log, so shown holds just the two completion messages, one for
    // each run.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, ToQString(text::kBuildCompleted));
}

TEST_F(QtMainWindowTest, ACloseAsksAndTheAnswerNoKeepsTheWindowOpen) {
    Open();
    script.Then(Press(QMessageBox::No, shown));
    // close() blocks while the question is up and returns false when the window refuses the close
    // event.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());

    script.Then(Press(QMessageBox::Yes, shown));
    Action("MenuExit").trigger();
    EXPECT_TRUE(window->isVisible()) << "the exit command closes only once it has returned";
    // Spins the event loop until the window is hidden, giving up after 5000 ms. The close needs
    // that loop, since it happens after the command has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);

    ASSERT_EQ(shown.size(), 2u);
    for (const auto& message : shown) {
        EXPECT_EQ(message.title, ToQString(text::kCaptionConfirm));
        EXPECT_EQ(message.text, ToQString(text::kConfirmExit));
        EXPECT_EQ(message.icon, QMessageBox::Question);
        EXPECT_EQ(message.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(message.parent, window.get());
    }
}

TEST_F(QtMainWindowTest, TheGridsShortcutAndPopupMenuWorkOnTheUsersSelection) {
    // Turns on the question that the first scripted answer below replies to. Without it that
    // answer would stay pending and fail the test.
    workspace.WriteSettings("EnableConfirmDelete=1");
    Open();
    std::vector<fs::path> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        workspace.AddFile(std::string("in/") + name);
        files.push_back(workspace.Path(std::string("in/") + name));
    }
    Drop(files);
    // The user picks the second row and presses Del in the grid.
    Grid().setFocus();
    Grid().selectRow(1);
    script.Then(Press(QMessageBox::Yes, shown));
    QTest::keyClick(&Grid(), Qt::Key_Delete);
    EXPECT_EQ(script.Pending(), 0u);
    // Deleting row 1 of a, b, c moves c up into row 1, and the total in the status falls from 3 to
    // 2.
    ASSERT_EQ(Grid().model()->rowCount(), 2);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("c"));
    EXPECT_EQ(Status(), QStringLiteral("0% (0/2)"));

    // Only row 0 is selected, so row 1 keeping the Store encoding shows that the commands leave
    // unselected rows alone.
    Grid().selectRow(0);
    Action("MenuENCTNot").trigger();
    Action("MenuCMPLMaximum").trigger();
    EXPECT_EQ(Cell(0, 3), QStringLiteral("Not"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("5"));
    EXPECT_EQ(Cell(1, 3), ToQString(text::kEncodeTypeStore));

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, ToQString(text::kConfirmDelete));
}

TEST_F(QtMainWindowTest, ARefusedFileIsToldInAWarningOwnedByTheWindow) {
    Open();
    workspace.AddFile("one/a.txt");
    // Differs from the first file by case and folder alone, which is enough to clash with it. The
    // file dropped first keeps its row and the second is refused.
    workspace.AddFile("two/A.TXT");
    script.Then(Press(QMessageBox::Ok, shown));
    Drop({workspace.Path("one/a.txt"), workspace.Path("two/A.TXT")});
    // The warning may come up after Drop() has returned, so the test waits for it. Poll() removes
    // an answer and runs it in the same call, so once the count reads zero here the message is
    // already in shown.
    QTRY_COMPARE_WITH_TIMEOUT(script.Pending(), 0u, 5000);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, Q(workspace.Path("two/A.TXT")));
    // The message constant has Windows line ends while the box holds plain newlines, so the
    // expected text is converted first.
    EXPECT_EQ(shown[0].text, ToQString(text::kAddFailed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(shown[0].parent, window.get());
    EXPECT_EQ(Grid().model()->rowCount(), 1);
}

TEST_F(QtMainWindowTest, TheWindowHasTheGridsColumnsAndTheMenusCaptions) {
    Open();
    const int widths[] = {344, 112, 24, 40, 96};
    const char* headers[] = {"FileFullPath", "Name", "Ext", "Encode", "CompressionLevel"};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(Grid().columnWidth(column), widths[column]);
        EXPECT_EQ(Grid().model()->headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(headers[column]));
    }
    EXPECT_EQ(Grid().selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Grid().selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_EQ(Grid().editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(window->centralWidget()->width(), 640);
    // The 480 covers the central widget and the status bar together; the menu bar is not counted.
    EXPECT_EQ(window->centralWidget()->height() + window->statusBar()->height(), 480);
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("設定(&S)"),
                                   QStringLiteral("ヘルプ(&H)")}));
    EXPECT_EQ(Action("MenuRun").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(Action("MenuOpen").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(Action("MenuOpen").text(), QStringLiteral("開く(&O)..."));
    // The action carries its compression level as data: 4 for Slow, next to the 5 that
    // MenuCMPLMaximum puts in the grid.
    EXPECT_EQ(Action("MenuCMPLSlow").data().toInt(), 4);
}

// ---- An opened archive -----------------------------------------------------------------------

// Types path into a file dialog's name field and accepts it, noting the dialog's object name.
ModalScript::Answer Choose(const QString& path, QString& dialogName) {
    // The path is copied but dialogName is held by reference, so the caller's string must live
    // until the answer has run. The accept is queued so that the poll returns before the dialog
    // closes or raises a question of its own.
    return [path, &dialogName](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected a file dialog, found " << modal.metaObject()->className();
        dialogName = dialog->objectName();
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        nameField->setText(path);
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    };
}

class QtOpenedArchiveTest : public QtMainWindowTest {
protected:
    fs::path song;

    // Opens an archive of a.txt and b.dat through the menu and its open dialog.
    void OpenSong() {
        // The archive is packed before the window opens, so the open dialog finds an existing
        // file. The local string may be captured by reference because the trigger returns after
        // the dialog has been answered.
        song = workspace.Path("song.pak");
        packArchive(song, {storeEntry("a", "txt", bytesOf("alpha")), notEntry("b", "dat", {1, 2})});
        Open();
        QString dialog;
        script.Then(Choose(Q(song), dialog));
        Action("MenuOpen").trigger();
        EXPECT_EQ(dialog, QStringLiteral("OpenDialog"));
        ASSERT_EQ(script.Pending(), 0u);
    }

    // visualRect() is relative to the grid's viewport, while Drop() expects window coordinates,
    // hence the mapping.
    QPoint RowCenter(int row) const {
        const QRect cell = Grid().visualRect(Grid().model()->index(row, 1));
        return Grid().viewport()->mapTo(window.get(), cell.center());
    }

    // A row for which the model gives no font yields a default QFont, which normally counts as not
    // bold.
    bool Bold(int row) const {
        return Grid().model()->index(row, 1).data(Qt::FontRole).value<QFont>().bold();
    }
};

TEST_F(QtOpenedArchiveTest, TheOpenMenuListsTheEntriesAndAFileDroppedOnARowReplacesIt) {
    OpenSong();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("song.pak - brimforge"));
    ASSERT_EQ(Grid().model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("a"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("Not"));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("2"));
    EXPECT_FALSE(Bold(0));

    const fs::path replacement = workspace.Path("in/new.bin");
    workspace.AddFile("in/new.bin", "a longer alpha");
    EXPECT_EQ(Drop({replacement}, RowCenter(0)), Qt::CopyAction);
    ASSERT_EQ(Grid().model()->rowCount(), 2) << "a single file dropped on a row is no new row";
    // The row now points to the new file but keeps the entry's name: a, not new. Bold marks the
    // replaced row and leaves the other plain.
    EXPECT_EQ(Cell(0, 0), Q(replacement));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("a"));
    EXPECT_TRUE(Bold(0));
    EXPECT_FALSE(Bold(1));
    EXPECT_TRUE(shown.empty());
}

TEST_F(QtOpenedArchiveTest, RowsDraggedOutAreOfferedAsTheirFilesAndExtractWritesThemToAFolder) {
    OpenSong();
    Grid().selectRow(0);
    // Adds the second row to the selection; another selectRow() call could replace the first one.
    Grid().selectionModel()->select(Grid().model()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // mimeData() hands ownership to the caller. The selection lists an index for each selected
    // cell, yet two URLs are expected, so the model has to offer one file per row.
    std::unique_ptr<QMimeData> mime(Grid().model()->mimeData(Grid().selectionModel()->selectedIndexes()));
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(Grid().model()->supportedDragActions(), Qt::CopyAction);
    const QList<QUrl> urls = mime->urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_TRUE(urls[0].isLocalFile());
    EXPECT_EQ(fs::path(urls[0].toLocalFile().toStdString()).filename(), "a.txt");
    EXPECT_EQ(readFile(urls[0].toLocalFile().toStdString()), bytesOf("alpha"));
    // The dragged file holds the decoded bytes 1 and 2, not the inverted ones that Not encoding
    // stores.
    EXPECT_EQ(readFile(urls[1].toLocalFile().toStdString()), (Bytes{1, 2}));

    const fs::path folder = workspace.Path("out");
    fs::create_directories(folder);
    QString dialog;
    script.Then(Choose(Q(folder), dialog));
    script.Then(Press(QMessageBox::Ok, shown));
    Action("MenuExtract").trigger();
    // The completion message may appear after the command has returned, so the wait keeps the
    // event loop running until it is answered.
    QTRY_COMPARE_WITH_TIMEOUT(script.Pending(), 0u, 5000);
    EXPECT_EQ(dialog, QStringLiteral("ExtractDialog"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, ToQString(text::kExtractCompleted));
    EXPECT_EQ(readFile(folder / "a.txt"), bytesOf("alpha"));
    EXPECT_EQ(readFile(folder / "b.dat"), (Bytes{1, 2}));
}

TEST(WindowFontTest, FallsBackToAFaceWithJapaneseCharacters) {
    using brimforge::qt::WindowFontFamilies;
    const QString named = QStringLiteral("ＭＳ Ｐゴシック");
    // When the named face is in the first list, it is the whole result and no fallback is added.
    EXPECT_EQ(WindowFontFamilies({named, QStringLiteral("IPAPGothic")}, {}), QStringList{named});
    // Without the named face, candidates come from the second list, so DejaVu Sans drops out.
    // IPAPGothic is put ahead of IPAGothic although the input has them the other way round, and
    // the named face still closes the list.
    EXPECT_EQ(WindowFontFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")},
                                 {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")}),
              (QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), named}));
    // A face with no special rank is still used when the second list has it, again ahead of the
    // named face.
    EXPECT_EQ(WindowFontFamilies({QStringLiteral("Some Mincho")}, {QStringLiteral("Some Mincho")}),
              (QStringList{QStringLiteral("Some Mincho"), named}));
}

}  // namespace
}  // namespace lumbra::test
