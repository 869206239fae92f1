// The integers that settings and list files spell: decimal with an optional sign, or
// hexadecimal after "$" or "0x" (the sign may come before the prefix).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brimforge {

// nullopt for anything else: empty text, blanks, trailing characters, or a value that does
// not fit 32 bits (hexadecimal may use all 32 bits: "$FFFFFFFF" is -1).
std::optional<int32_t> ParseInteger(std::u16string_view text);

// ParseInteger, or fallback when the text is no integer.
inline int32_t ParseIntegerOr(std::u16string_view text, int32_t fallback) {
    return ParseInteger(text).value_or(fallback);
}

}  // namespace brimforge
