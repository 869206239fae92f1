// The program's start: the command-line mode when there are arguments, else (or when that
// mode gives up before building) the main window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimforge {

// Exit codes of the program.
inline constexpr int kExitArchiveWritten = 0;
inline constexpr int kExitBuildFailed = 1;  // the command-line build was attempted and failed
inline constexpr int kExitNoWindow = 2;     // the main window was due but cannot open here
inline constexpr int kExitUnknownCodePage = 2;  // LUMBRA_CODEPAGE names no known encoding
inline constexpr int kExitTextAsked = 0;     // "--help", "-h" or "--version" alone: the text asked
                                            // for is on standard output
// A stop signal that ended the command-line build before it wrote anything gives 128 and the
// signal's number (lumbra::platform::stopExitCode), as a shell shows a program it killed.

// Runs the main window until it is closed and returns the program's exit code; nullopt when
// no window can be opened (no display, or a program built without one). archiveToOpen: an
// archive the window opens at once, or empty.
using MainWindowRunner = std::function<std::optional<int>(std::u16string_view archiveToOpen)>;

// Whether the file starts as a Lumbra archive does. `brimforge FILE` opens such a file in the
// window, as the desktop and the Windows file association start it; any other single argument
// goes to the command-line mode as before.
bool IsArchiveFile(std::u16string_view path);

// arguments: after the program's own path. runMainWindow may be empty.
int RunProgram(std::vector<std::u16string> arguments, std::u16string_view programPath,
               const MainWindowRunner& runMainWindow);

}  // namespace brimforge
