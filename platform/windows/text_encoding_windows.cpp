#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/text_encoding.h"
#include "platform/utf16.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// How many bytes the character at text[i] takes: two when a lead byte has its trail, else one.
size_t ansiSequenceLength(std::string_view text, size_t i) {
    const bool lead = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(text[i])) != 0;
    return lead && i + 1 < text.size() ? 2 : 1;
}

// The character of the sequence at text[i]; nullopt when its bytes form none.
std::optional<char16_t> ansiCharacterAt(std::string_view text, size_t i) {
    wchar_t character = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data() + i,
                            static_cast<int>(ansiSequenceLength(text, i)), &character, 1) != 1) {
        return std::nullopt;
    }
    return static_cast<char16_t>(character);
}

// One character of ANSI text at text[i], moving i past its sequence. U+FFFD stands for bytes
// that form no character.
char16_t nextAnsiCharacter(std::string_view text, size_t& i) {
    const char16_t character = ansiCharacterAt(text, i).value_or(u'\uFFFD');
    i += ansiSequenceLength(text, i);
    return character;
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

void readArchiveCodePage(std::string_view text, TextSink& sink) {
    // Whole, the text may also be in a code page of more than two bytes a character.
    if (const auto wide = windows::wideFromAnsi(text)) {
        readUtf16(windows::utf16FromWide(*wide), sink);
        return;
    }
    // A lead byte whose trail makes no character is the one byte at fault; the trail may
    // start a character of its own.
    for (size_t i = 0; i < text.size();) {
        if (const auto character = ansiCharacterAt(text, i)) {
            sink.character(*character);
            i += ansiSequenceLength(text, i);
        } else {
            sink.undecodableByte(static_cast<uint8_t>(text[i++]));
        }
    }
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
