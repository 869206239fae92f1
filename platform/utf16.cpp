#include "platform/utf16.h"

#include <cstdint>
#include <optional>

namespace lumbra::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

constexpr bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // U+1F600 leaves 0xF600, whose upper ten bits (0x3D) give D83D and lower ten (0x200) give
        // DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one code point at text[i], advancing i past what it read; nothing for a malformed
// sequence, which leaves i after its lead byte and every continuation byte that fit.
std::optional<char32_t> decodeUtf8(std::string_view text, size_t& i) {
    const auto lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    // The smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that does not fit is left unread, so E2 41 yields one failure and then a plain
        // "A".
        if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || isSurrogate(cp)) return std::nullopt;
    return cp;
}

char32_t nextUtf8(std::string_view text, size_t& i) {
    return decodeUtf8(text, i).value_or(kReplacement);
}

}  // namespace

// The caller must have replaced surrogates already, as they would be encoded like any other value.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (!decodeUtf8(text, i)) return false;
    }
    return true;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence gives more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) appendUtf16(out, nextUtf8(text, i));
    return out;
}

char32_t nextCodePoint(std::u16string_view text, size_t& i) {
    const char32_t unit = text[i++];
    if (isHighSurrogate(unit) && i < text.size() && isLowSurrogate(text[i])) {
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    return unit;
}

bool isValidUtf16(std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (isSurrogate(nextCodePoint(text, i))) return false;
    }
    return true;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text, i);
        appendUtf8(out, isSurrogate(cp) ? kReplacement : cp);
    }
    return out;
}

void readUtf8(std::string_view text, TextSink& sink) {
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        if (const auto cp = decodeUtf8(text, i)) {
            sink.character(*cp);
            continue;
        }
        for (size_t k = start; k < i; ++k) sink.undecodableByte(static_cast<uint8_t>(text[k]));
    }
}

void readUtf16(std::u16string_view text, TextSink& sink) {
    for (size_t i = 0; i < text.size();) sink.character(nextCodePoint(text, i));
}

}  // namespace lumbra::platform
