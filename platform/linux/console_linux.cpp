/*
 * Implements the console functions over stdio, converting between the program's UTF-16 and the
 * terminal's UTF-8.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/utf16.h"

namespace lumbra::platform {

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void writeStandardError(std::u16string_view text) {
    const std::string bytes = utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

// Linux streams pass bytes through unchanged.
void setStandardOutputBinary() {}

std::optional<std::u16string> readStandardInputLine() {
    std::string line;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') line += static_cast<char>(c);
    // A last line without a line end is still returned; only an empty read at the end gives
    // nullopt.
    if (c == EOF && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return utf8ToUtf16(line);
}

}  // namespace lumbra::platform
