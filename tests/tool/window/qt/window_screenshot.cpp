// Takes screenshots of the main window on a real X display (scripts/screenshot-window starts
// one under Xvfb): the window with a few files listed, its pop-up menu, the About box over it,
// and an opened archive with a replaced and an added row. They show whether the Japanese texts
// render.
//
//   brimforge_window_screenshot <output folder>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/text_encoding.h"
#include "platform/utf16.h"
#include "tests/support/archive_builder.h"
#include "tests/tool/window/window_workspace.h"
#include "tool/window/qt/main_window.h"
#include "tool/window/qt/qt_message_backend.h"

namespace {

using lumbra::test::WindowWorkspace;

bool saveScreen(const QString& file) {
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// Grabs the screen once the modal window or menu that action opens is up, then closes it.
bool screenshotWhileOpen(const QString& file, const std::function<void()>& open,
                         const std::function<void()>& close) {
    bool saved = false;
    QTimer::singleShot(500, [&] {
        saved = saveScreen(file);
        close();
    });
    open();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) return 1;

    const WindowWorkspace workspace;
    workspace.WriteSettings("QuenzaCompressionLevel=5",
                            "[ExtQuenza]\nwav=\n[ExtFennick]\nbmp=\n[ExtNot]\ndat=\n");
    std::vector<std::u16string> files;
    for (const char* name : {"曲データ01.wav", "効果音_爆発.wav", "タイトル画像.bmp", "設定.dat", "readme.txt"}) {
        files.push_back(workspace.AddFile(std::string("素材/") + name));
    }

    const brimforge::ScopedMessageBackend dialogs(std::make_shared<brimforge::qt::QtMessageBackend>());
    brimforge::qt::MainWindow window(workspace.ProgramPath());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    window.Form().WMDropFiles(files);
    window.findChild<QTableView*>("StringGridList")->selectRow(1);
    QTest::qWait(300);

    bool saved = saveScreen(out.filePath("window.png"));
    auto* popup = window.findChild<QMenu*>("PopupListEdit");
    saved &= screenshotWhileOpen(
        out.filePath("popup-menu.png"),
        [&] {
            QTimer::singleShot(100, [&] {  // opens the encode-type submenu too
                popup->setActiveAction(popup->findChild<QMenu*>("MenuENCTSelect")->menuAction());
                QTest::keyClick(popup, Qt::Key_Right);
            });
            popup->exec(window.mapToGlobal(QPoint(220, 90)));
        },
        [] {
            while (QWidget* open = QApplication::activePopupWidget()) open->close();
        });
    saved &= screenshotWhileOpen(
        out.filePath("about.png"), [&] { window.findChild<QAction*>("MenuAbout")->trigger(); },
        [] { QApplication::activeModalWidget()->close(); });

    // An archive of the same files, opened, one entry replaced and one file added.
    std::vector<lumbra::test::PackedEntry> entries;
    for (const char* name : {"曲データ01", "効果音_爆発", "タイトル画像", "設定"}) {
        const auto encoded = lumbra::platform::toArchiveCodePage(lumbra::platform::utf8ToUtf16(name));
        if (!encoded) return 1;
        entries.push_back(lumbra::test::storeEntry(*encoded, "dat", lumbra::test::bytesOf("data"),
                                                   128580048000000000ull));
    }
    entries.push_back(lumbra::test::notEntry("readme", "txt", lumbra::test::bytesOf("read me"),
                                             128580048000000000ull));
    lumbra::test::packArchive(workspace.Path("song.pak"), entries);
    window.Form().OpenArchive(lumbra::test::U16(workspace.Path("song.pak")));
    window.Form().ReplaceRow(2, workspace.AddFile("新素材/効果音_爆発.dat", "louder"));
    window.Form().WMDropFiles(std::vector<std::u16string>{workspace.AddFile("新素材/追加.txt", "more")});
    window.findChild<QTableView*>("StringGridList")->selectRow(0);
    QTest::qWait(300);
    saved &= saveScreen(out.filePath("opened-archive.png"));
    return saved ? 0 : 1;
}
