// Conversions between UTF-8 and UTF-16. Invalid input becomes U+FFFD rather than an error:
// these serve paths and messages, where showing something beats failing.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_sink.h"

namespace lumbra::platform {

// True when every byte belongs to a well-formed UTF-8 sequence: no overlong form, surrogate or
// code point beyond U+10FFFF.
bool isValidUtf8(std::string_view text);
std::u16string utf8ToUtf16(std::string_view text);

// The code point at text[i], a surrogate pair taken whole, moving i past it. A lone surrogate
// comes back as it is, for the caller to refuse or replace.
char32_t nextCodePoint(std::u16string_view text, size_t& i);
// True when no surrogate stands alone: every code unit belongs to a character.
bool isValidUtf16(std::u16string_view text);

std::string utf16ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of a code point below U+110000.
void appendUtf8(std::string& out, char32_t codePoint);

// The text into sink: each well-formed code point as a character, and every byte of a malformed
// UTF-8 sequence (the bytes utf8ToUtf16 turns into one U+FFFD) as an undecodable byte.
void readUtf8(std::string_view text, TextSink& sink);
// The code points of UTF-16 text into sink, a lone surrogate as it is.
void readUtf16(std::u16string_view text, TextSink& sink);

}  // namespace lumbra::platform
