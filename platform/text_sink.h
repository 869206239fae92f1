// Text read one character at a time for a reader that must show what could not be read as the
// bytes it is, where the conversions of utf16.h and text_encoding.h put U+FFFD.
#pragma once

#include <cstdint>

namespace lumbra::platform {

class TextSink {
public:
    // A character read, in the order of the text. A lone surrogate of UTF-16 text comes as it
    // is: it is no character, but the text holds it.
    virtual void character(char32_t c) = 0;
    // A byte that forms no character in the text's encoding, where a character would be.
    virtual void undecodableByte(uint8_t byte) = 0;

protected:
    ~TextSink() = default;
};

}  // namespace lumbra::platform
