// Test names for parameterised cases whose parameter is a text: ctest lists "…/Minus_Dollar_10"
// for "-$10" rather than a number or a dump of the parameter's bytes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace lumbra::test {

// A name of letters, digits and underscores that tells the text: letters and digits stay,
// every other character becomes a word ("Dot", "Blank", "U3042"), "Empty" for no text. Long
// names are cut and end in the case's index, so that names stay unique.
inline std::string paramNameOf(std::u16string_view text, size_t index) {
    if (text.empty()) return "Empty";
    std::string name;
    const auto word = [&](std::string_view w) {
        if (!name.empty() && name.back() != '_') name += '_';
        name.append(w).append("_");
    };
    for (const char16_t c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            name += static_cast<char>(c);
            continue;
        }
        switch (c) {
            case u'.': word("Dot"); break;
            case u' ': word("Blank"); break;
            case u'\t': word("Tab"); break;
            case u',': word("Comma"); break;
            case u'"': word("Quote"); break;
            case u'-': word("Minus"); break;
            case u'+': word("Plus"); break;
            case u'$': word("Dollar"); break;
            case u':': word("Colon"); break;
            case u'/': word("Slash"); break;
            case u'\\': word("Backslash"); break;
            case u'_': word("Underscore"); break;
            default: {
                char code[8];
                std::snprintf(code, sizeof code, "U%04X", static_cast<unsigned>(c));
                word(code);
            }
        }
    }
    if (name.back() == '_') name.pop_back();
    constexpr size_t kLongest = 40;
    if (name.size() > kLongest) {
        name.resize(kLongest);
        if (name.back() == '_') name.pop_back();
        name += "_Case" + std::to_string(index);
    }
    return name;
}

inline std::string paramNameOf(std::string_view utf8, size_t index) {
    return paramNameOf(platform::utf8ToUtf16(utf8), index);
}

}  // namespace lumbra::test
