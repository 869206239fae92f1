#include "tool/cli/program_start.h"

#include "platform/console.h"
#include "platform/text_encoding.h"
#include "tool/cli/brimforge_silent.h"
#include "tool/messages/message_box.h"
#include "tool/messages/messages.h"

namespace brimforge {
namespace {

// The conventional requests for a program's usage. They fail the command line like any other
// argument and show the usage text; only what follows where no window can open differs.
bool asksForUsage(const std::vector<std::u16string>& arguments) {
    return arguments.size() == 1 && (arguments[0] == u"--help" || arguments[0] == u"-h");
}

}  // namespace

int RunProgram(std::vector<std::u16string> arguments, std::u16string_view programPath,
               const MainWindowRunner& runMainWindow) {
    // Every entry name is measured and stored in this code page; without it each one would be
    // refused as too long, which says nothing about the real cause.
    if (const auto codePage = lumbra::platform::unknownArchiveCodePage()) {
        lumbra::platform::writeStandardError(text::consoleUnknownCodePage(*codePage));
        return kExitUnknownCodePage;
    }
    const bool usageAsked = asksForUsage(arguments);
    std::u16string uncaughtError;
    if (!arguments.empty()) {
        SilentModeResult silent = RunSilentMode(std::move(arguments), programPath);
        if (silent.programEnds) return silent.archiveWritten ? kExitArchiveWritten : kExitBuildFailed;
        uncaughtError = std::move(silent.uncaughtError);
    }
    if (runMainWindow) {
        if (const auto exitCode = runMainWindow()) return *exitCode;
    }
    if (usageAsked) return kExitUsageAsked;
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
