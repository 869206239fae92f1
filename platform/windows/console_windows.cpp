/*
 * Reads lines from standard input and writes text to standard error, choosing the route on each
 * call by whether the handle is a console. A console exchanges UTF-16 directly through the system,
 * while redirected streams go through the C runtime as bytes in a code page. Conversion there is
 * lenient, and text that still cannot be converted becomes empty.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Redirected text is read and written in the console's code page, or the ANSI code page for a
// program that has no console.
UINT codePageOr(UINT consoleCodePage) { return consoleCodePage != 0 ? consoleCodePage : CP_ACP; }

std::u16string decode(const std::string& bytes, UINT codePage) {
    return windows::utf16FromWide(
        windows::wideFromCodePage(bytes, codePage, windows::Conversion::lenient).value_or(L""));
}

std::string encode(std::u16string_view text, UINT codePage) {
    return windows::codePageFromWide(windows::wideFromUtf16(text), codePage,
                                     windows::Conversion::lenient)
        .value_or("");
}

}  // namespace

bool standardInputIsTerminal() { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }

bool standardErrorIsTerminal() { return isConsole(GetStdHandle(STD_ERROR_HANDLE)); }

void writeStandardError(std::u16string_view text) {
    // The console write below bypasses the C runtime, so text still buffered there must go out
    // first to keep its order.
    std::fflush(stderr);
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (isConsole(error)) {
        const std::wstring wide = windows::wideFromUtf16(text);
        DWORD written = 0;
        WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const std::string bytes = encode(text, codePageOr(GetConsoleOutputCP()));
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

void setStandardOutputBinary() {
    // Text already buffered is written under the old mode; from then on "\n" is no longer expanded
    // to "\r\n".
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::optional<std::u16string> readStandardInputLine() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (isConsole(input)) {
        std::wstring line;
        wchar_t c = 0;
        DWORD got = 0;
        while (ReadConsoleW(input, &c, 1, &got, nullptr) && got == 1 && c != L'\n') line += c;
        // Only the end of input with nothing read gives nullopt. A blank line still delivers its
        // line ending, so it returns an empty string.
        if (got == 0 && line.empty()) return std::nullopt;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        return windows::utf16FromWide(line);
    }
    std::string line;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') line += static_cast<char>(c);
    // A last line without a newline is still returned; the next call then reports the end.
    if (c == EOF && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return decode(line, codePageOr(GetConsoleCP()));
}

}  // namespace lumbra::platform
