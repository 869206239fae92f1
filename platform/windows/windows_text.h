// Text as the Win32 "W" and "A" functions take it: for platform/windows and the Win32 views,
// the only code that calls those functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbra::platform::windows {

// char16_t and wchar_t hold the same UTF-16 code units on Windows.
std::wstring wideFromUtf16(std::u16string_view text);
std::u16string utf16FromWide(std::wstring_view text);

// The process's ANSI code page (CP_ACP), the code page of every 8-bit path and name.
inline constexpr unsigned kAnsiCodePage = 0;

// How a conversion treats what the other side cannot hold: strict ones fail (nullopt), so that
// a mangled path never names some other file and no look-alike ("best fit") character slips
// into a name; lenient ones put the code page's stand-in there, for text shown to people.
enum class Conversion { strict, lenient };

std::optional<std::wstring> wideFromCodePage(std::string_view text, unsigned codePage,
                                             Conversion conversion);
std::optional<std::string> codePageFromWide(std::wstring_view text, unsigned codePage,
                                            Conversion conversion);

inline std::optional<std::wstring> wideFromAnsi(std::string_view text) {
    return wideFromCodePage(text, kAnsiCodePage, Conversion::strict);
}
inline std::optional<std::string> ansiFromWide(std::wstring_view text) {
    return codePageFromWide(text, kAnsiCodePage, Conversion::strict);
}

}  // namespace lumbra::platform::windows
