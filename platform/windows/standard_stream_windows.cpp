/*
 * Tells whether standard output or error is a console and, if it is, builds a stream buffer that
 * sends UTF-16 text to it. The buffer's callback keeps the handle found at creation.
 */
#include <windows.h>

#include <cstdio>
#include <memory>

#include "platform/console_stream_buffer.h"
#include "platform/standard_stream.h"
#include "platform/windows/console_characters_windows.h"

namespace lumbra::platform {
namespace {

HANDLE handleOf(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

bool standardStreamIsConsole(StandardStream stream) {
    return windows::isConsoleHandle(handleOf(stream));
}

std::unique_ptr<std::streambuf> consoleStreamBuffer(StandardStream stream) {
    HANDLE console = handleOf(stream);
    if (!windows::isConsoleHandle(console)) return nullptr;
    // The callback bypasses this stream's buffer, so text left there would otherwise appear after
    // newer text.
    FILE* cStream = stream == StandardStream::output ? stdout : stderr;
    return std::make_unique<ConsoleStreamBuffer>([console, cStream](std::u16string_view text) {
        // Whatever the C library still holds for this console goes first.
        std::fflush(cStream);
        return windows::writeConsoleCharacters(console, text);
    });
}

}  // namespace lumbra::platform
