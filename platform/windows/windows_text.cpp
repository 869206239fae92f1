/*
 * Converts text between UTF-16 and 8-bit code pages. Both code page conversions call the system
 * twice, first for the length and then to fill a string of exactly that size, and give nullopt if
 * either call fails. Lengths are passed explicitly, so no ending zero is needed and embedded zeros
 * are converted too.
 */
#include "platform/windows/windows_text.h"

#include <windows.h>

#include <climits>

namespace lumbra::platform::windows {
namespace {

// CP_ACP needs the lookup because the process's ANSI code page can itself be UTF-8.
bool isUtf8(unsigned codePage) {
    return codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
}

}  // namespace

std::wstring wideFromUtf16(std::u16string_view text) { return {text.begin(), text.end()}; }

std::u16string utf16FromWide(std::wstring_view text) { return {text.begin(), text.end()}; }

std::optional<std::wstring> wideFromCodePage(std::string_view text, unsigned codePage,
                                             Conversion conversion) {
    // The system call rejects a length of zero, so empty text is answered here.
    if (text.empty()) return std::wstring();
    if (text.size() > INT_MAX) return std::nullopt;
    const int length = static_cast<int>(text.size());
    const DWORD flags = conversion == Conversion::strict ? MB_ERR_INVALID_CHARS : 0;
    const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), needed) != needed) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> codePageFromWide(std::wstring_view text, unsigned codePage,
                                            Conversion conversion) {
    if (text.empty()) return std::string();
    if (text.size() > INT_MAX) return std::nullopt;
    const int length = static_cast<int>(text.size());
    // UTF-8 has a form for every character but takes neither best-fit nor stand-in settings;
    // the only thing it can refuse is a lone surrogate.
    const bool utf8 = isUtf8(codePage);
    const bool strict = conversion == Conversion::strict;
    DWORD flags = 0;
    if (strict) flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL substituted = FALSE;
    // A replaced character does not make the call fail; only this flag reveals it. Strictly
    // converting U+4E2D to code page 1252 gives needed = 1 but sets substituted, hence nullopt.
    // For UTF-8 the pointer has to be null.
    BOOL* watch = strict && !utf8 ? &substituted : nullptr;
    const int needed =
        WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, watch);
    if (needed <= 0 || substituted) return std::nullopt;
    std::string bytes(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), length, bytes.data(), needed, nullptr,
                            watch) != needed ||
        substituted) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace lumbra::platform::windows
