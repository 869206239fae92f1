#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/utf16.h"
#include "platform/windows/console_characters_windows.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

bool isConsole(HANDLE handle) { return windows::isConsoleHandle(handle); }

// Redirected input is read in the console's code page, or the ANSI code page for a program
// that has no console.
UINT codePageOr(UINT consoleCodePage) { return consoleCodePage != 0 ? consoleCodePage : CP_ACP; }

std::u16string decode(const std::string& bytes, UINT codePage) {
    return windows::utf16FromWide(
        windows::wideFromCodePage(bytes, codePage, windows::Conversion::lenient).value_or(L""));
}

}  // namespace

bool standardInputIsTerminal() { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }

bool standardErrorIsTerminal() { return isConsole(GetStdHandle(STD_ERROR_HANDLE)); }

bool consoleClosesWithProgram() {
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2) == 1;
}

namespace {

void writeTo(DWORD standardHandle, std::FILE* stream, std::u16string_view text) {
    std::fflush(stream);
    HANDLE handle = GetStdHandle(standardHandle);
    if (isConsole(handle)) {
        windows::writeConsoleCharacters(handle, text);
        return;
    }
    // Redirected, the programs write UTF-8 everywhere: a file or a pipe of theirs reads the same
    // on every system and in every code page.
    const std::string bytes = utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace

void writeStandardError(std::u16string_view text) { writeTo(STD_ERROR_HANDLE, stderr, text); }

void writeStandardOutput(std::u16string_view text) { writeTo(STD_OUTPUT_HANDLE, stdout, text); }

void setStandardOutputBinary() {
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
        if (got == 0 && line.empty()) return std::nullopt;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        return windows::utf16FromWide(line);
    }
    std::string line;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return decode(line, codePageOr(GetConsoleCP()));
}

}  // namespace lumbra::platform
