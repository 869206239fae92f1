#include "tool/ProgramStart.h"

#include "platform/console.h"
#include "platform/text_encoding.h"
#include "tool/BrimforgeSilent.h"
#include "tool/MessageBox.h"
#include "tool/Messages.h"

namespace brimforge {

int RunProgram(std::vector<std::u16string> arguments, std::u16string_view programPath,
               const MainWindowRunner& runMainWindow) {
    // Every entry name is measured and stored in this code page; without it each one would be
    // refused as too long, which says nothing about the real cause.
    if (const auto codePage = lumbra::platform::unknownArchiveCodePage()) {
        lumbra::platform::writeStandardError(text::consoleUnknownCodePage(*codePage));
        return kExitUnknownCodePage;
    }
    std::u16string uncaughtError;
    if (!arguments.empty()) {
        SilentModeResult silent = RunSilentMode(std::move(arguments), programPath);
        if (silent.programEnds) return silent.archiveWritten ? kExitArchiveWritten : kExitBuildFailed;
        uncaughtError = std::move(silent.uncaughtError);
    }
    if (runMainWindow) {
        if (const auto exitCode = runMainWindow()) return *exitCode;
    }
    // No window to fall back to: what the window would have left unsaid is said here, since
    // this is the user's only chance to learn why nothing was built.
    if (!uncaughtError.empty()) {
        ShowMessage(nullptr, uncaughtError, text::kApplicationTitle, MessageIcon::Error);
    }
    std::u16string note(text::kConsoleNoWindow);
    note += u'\n';
    lumbra::platform::writeStandardError(note);
    return kExitNoWindow;
}

}  // namespace brimforge
