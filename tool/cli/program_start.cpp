#include "tool/cli/program_start.h"

#include <array>

#include "common/archive_format.h"
#include "platform/console.h"
#include "platform/readable_file.h"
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

bool IsArchiveFile(std::u16string_view path) {
    auto file = lumbra::platform::ReadableFile::open(path);
    std::array<char, lumbra::archive::kMagic.size()> magic{};
    return file && file->readExactly(std::as_writable_bytes(std::span(magic))) &&
           std::string_view(magic.data(), magic.size()) == lumbra::archive::kMagic;
}

int RunProgram(std::vector<std::u16string> arguments, std::u16string_view programPath,
               const MainWindowRunner& runMainWindow) {
    // Every entry name is measured and stored in this code page; without it each one would be
    // refused as too long, which says nothing about the real cause.
    if (const auto codePage = lumbra::platform::unknownArchiveCodePage()) {
        lumbra::platform::writeStandardError(text::consoleUnknownCodePage(*codePage));
        return kExitUnknownCodePage;
    }
    if (arguments.size() == 1 && IsArchiveFile(arguments.front())) {
        if (runMainWindow) {
            if (const auto exitCode = runMainWindow(arguments.front())) return *exitCode;
        }
        lumbra::platform::writeStandardError(std::u16string(text::kConsoleNoWindow) + u'\n');
        return kExitNoWindow;
    }
    const bool usageAsked = asksForUsage(arguments);
    std::u16string uncaughtError;
    if (!arguments.empty()) {
        SilentModeResult silent = RunSilentMode(std::move(arguments), programPath);
        if (silent.programEnds) return silent.archiveWritten ? kExitArchiveWritten : kExitBuildFailed;
        uncaughtError = std::move(silent.uncaughtError);
    }
    if (runMainWindow) {
        if (const auto exitCode = runMainWindow(u"")) return *exitCode;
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
