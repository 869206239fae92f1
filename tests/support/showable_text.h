// Whether printed text holds only what a terminal shows, for the checks of what the programs
// print about names and paths.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace lumbra::test {

// Well-formed UTF-8 without a control character (line ends apart when lines are allowed), a
// C1 control or a bidirectional formatting character.
inline bool showable(std::string_view text, bool lines = false) {
    if (!platform::isValidUtf8(text)) return false;
    for (const char16_t c : platform::utf8ToUtf16(text)) {
        if (lines && c == u'\n') continue;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
            return false;
        }
    }
    return true;
}

}  // namespace lumbra::test
