// UTF-8 that arrives in pieces, turned into UTF-16 piece by piece: a code point whose bytes are
// split between two pieces comes out whole with the second, never as two replacement characters.
#pragma once

#include <string>
#include <string_view>

namespace lumbra::platform {

class Utf8StreamDecoder {
public:
    // The UTF-16 of every complete code point so far; the bytes of an unfinished one at the end
    // wait for the next piece. Malformed bytes become U+FFFD, as utf8ToUtf16 makes them.
    std::u16string decode(std::string_view piece);

    // What an unfinished code point left at the end of the text becomes: U+FFFD, or nothing.
    std::u16string finish();

private:
    std::string pending_;
};

}  // namespace lumbra::platform
