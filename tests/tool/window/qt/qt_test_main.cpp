// The Qt window suites run on the offscreen platform with Qt's own dialogs, whatever desktop
// the tests are started from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// The offscreen platform says of every window that it cannot size or raise it, which is true
// and of no interest to these tests; whatever else Qt says is passed on.
void withoutOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support "))) return;
    if (qtDefaultHandler != nullptr) {
        qtDefaultHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A test run outside a desktop session (as root, or from CI) has no runtime folder, and Qt
    // would warn about it in every test's output; a private one for the run says nothing.
    QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    }
    qtDefaultHandler = qInstallMessageHandler(withoutOffscreenNotes);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
