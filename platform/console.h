// The text console of a program run from a terminal or a script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbra::platform {

// True when standard input is an interactive terminal a person can answer on.
bool standardInputIsTerminal();

// True when standard error goes to a terminal, where a progress display can redraw a line.
bool standardErrorIsTerminal();

// Writes text to standard error in the console's encoding, as is (no line end added).
void writeStandardError(std::u16string_view text);

// Puts standard output in binary mode, so that bytes written to it arrive as they are: on
// Windows a text-mode stream turns each LF into CR LF and stops a reader at a Ctrl-Z.
void setStandardOutputBinary();

// The next line of standard input without its line end; nullopt at the end of input.
std::optional<std::u16string> readStandardInputLine();

}  // namespace lumbra::platform
