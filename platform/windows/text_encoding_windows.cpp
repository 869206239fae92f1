#include <windows.h>

#include "platform/text_encoding.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// One character of ANSI text at text[i]: two bytes when a lead byte has its trail, else one.
// U+FFFD stands for bytes that form no character.
char16_t nextAnsiCharacter(std::string_view text, size_t& i) {
    const bool lead = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(text[i])) != 0;
    const size_t length = lead && i + 1 < text.size() ? 2 : 1;
    wchar_t character = 0;
    const int converted = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data() + i,
                                              static_cast<int>(length), &character, 1);
    i += length;
    return converted == 1 ? static_cast<char16_t>(character) : u'\uFFFD';
}

}  // namespace

// On Windows the archive code page and the file system's 8-bit text are both the process's
// ANSI code page, so LUMBRA_CODEPAGE has no say here.
std::optional<std::string> unknownArchiveCodePage() { return std::nullopt; }

std::optional<std::string> toArchiveCodePage(std::u16string_view text) {
    return windows::ansiFromWide(windows::wideFromUtf16(text));
}

std::u16string fromArchiveCodePage(std::string_view text) {
    if (const auto wide = windows::wideFromAnsi(text)) return windows::utf16FromWide(*wide);
    std::u16string result;
    for (size_t i = 0; i < text.size();) result += nextAnsiCharacter(text, i);
    return result;
}

std::optional<std::string> toNativePath(std::u16string_view path) {
    return windows::ansiFromWide(windows::wideFromUtf16(path));
}

std::optional<std::u16string> fromNativePath(std::string_view path) {
    const auto wide = windows::wideFromAnsi(path);
    if (!wide) return std::nullopt;
    return windows::utf16FromWide(*wide);
}

}  // namespace lumbra::platform
