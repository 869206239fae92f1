// The program's window on Linux: a QApplication, the Qt message dialogs and the main window,
// run until the window is closed. Where no display can be had, it says so instead of opening.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/console.h"
#include "platform/process.h"
#include "tool/cli/main_window_launcher.h"
#include "tool/messages/console_notes.h"
#include "tool/messages/messages.h"
#include "tool/window/qt/main_window.h"
#include "tool/window/qt/qt_message_backend.h"
#include "tool/window/qt/qt_text.h"

namespace brimforge {
namespace {

bool displayNamed() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A platform chosen by the user (offscreen, vnc, ...) is the user's to judge; otherwise
    // an X or Wayland display must be named. An empty name names none.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

QtMessageHandler previousMessageHandler = nullptr;

// A display that is named but cannot be reached is a fatal error inside Qt, which would end the
// program with an abort; the program ends the way it does without a display instead.
void noWindowOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (previousMessageHandler != nullptr) {
            previousMessageHandler(type, context, message);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        }
        return;
    }
    std::u16string note = qt::ToU16String(message);
    note += u'\n';
    note += text::kConsoleNoWindow;
    note += u'\n';
    lumbra::platform::writeStandardError(note);
    std::_Exit(kExitNoWindow);
}

class FatalMeansNoWindow {
public:
    FatalMeansNoWindow() { previousMessageHandler = qInstallMessageHandler(noWindowOnFatal); }
    ~FatalMeansNoWindow() { qInstallMessageHandler(previousMessageHandler); }
    FatalMeansNoWindow(const FatalMeansNoWindow&) = delete;
    FatalMeansNoWindow& operator=(const FatalMeansNoWindow&) = delete;
};

std::optional<int> runQtMainWindow(std::u16string_view archiveToOpen) {
    if (!displayNamed()) {
        ShowConsoleNote(notes::noDisplay());
        return std::nullopt;
    }
    // QApplication keeps references to these for its whole life.
    static int argc = 1;
    static char programName[] = "brimforge";
    static char* argv[] = {programName, nullptr};
    std::unique_ptr<QApplication> application;
    {
        const FatalMeansNoWindow guard;
        application = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setApplicationName(qt::ToQString(text::kApplicationTitle));
    const ScopedMessageBackend dialogs(std::make_shared<qt::QtMessageBackend>());
    qt::MainWindow window(lumbra::platform::programPath());
    window.show();
    if (!archiveToOpen.empty()) window.Form().OpenArchive(archiveToOpen);
    return QApplication::exec();
}

}  // namespace

MainWindowRunner MainWindowLauncher() { return runQtMainWindow; }

}  // namespace brimforge
