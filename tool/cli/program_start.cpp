#include "tool/cli/program_start.h"

#include <array>

#include "common/archive_format.h"
#include "platform/console.h"
#include "platform/readable_file.h"
#include "platform/stop_signals.h"
#include "platform/text_encoding.h"
#include "common/path_parts.h"
#include "tool/cli/brimforge_silent.h"
#include "tool/messages/console_notes.h"
#include "tool/messages/help_text.h"
#include "tool/messages/message_box.h"
#include "tool/messages/messages.h"

namespace brimforge {
namespace {

// What a lone conventional request asks for; it is answered on standard output before
// anything else, window or not.
std::optional<std::u16string> requestedText(const std::vector<std::u16string>& arguments,
                                            std::u16string_view programPath) {
    if (arguments.size() != 1) return std::nullopt;
    if (arguments[0] == u"--help" || arguments[0] == u"-h") {
        return text::helpText(programPath.substr(lumbra::fileNameStart(programPath)));
    }
    if (arguments[0] == u"--version") return text::versionText();
    return std::nullopt;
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
    if (const auto answer = requestedText(arguments, programPath)) {
        lumbra::platform::writeStandardOutput(*answer);
        return kExitTextAsked;
    }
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
    const bool withoutArguments = arguments.empty();
    SilentModeResult silent;
    if (!withoutArguments) {
        silent = RunSilentMode(std::move(arguments), programPath);
        if (silent.programEnds && silent.stoppedBy != 0) return lumbra::platform::stopExitCode(silent.stoppedBy);
        if (silent.programEnds) return silent.archiveWritten ? kExitArchiveWritten : kExitBuildFailed;
    }
    if (runMainWindow) {
        if (const auto exitCode = runMainWindow(u"")) return *exitCode;
    }
    // No window to fall back to: what the window would have left unsaid is said here, since
    // this is the user's only chance to learn why nothing was built.
    if (!silent.uncaughtError.empty()) {
        ShowMessage(nullptr, silent.uncaughtError, text::kApplicationTitle, MessageIcon::Error);
        if (!silent.uncaughtNote.empty()) ShowConsoleNote(silent.uncaughtNote);
    }
    if (withoutArguments) ShowConsoleNote(notes::howToBuildFromAList());
    std::u16string note(text::kConsoleNoWindow);
    note += u'\n';
    lumbra::platform::writeStandardError(note);
    return kExitNoWindow;
}

}  // namespace brimforge
