// Case-insensitive comparison and trimming of UTF-16 text, as the tool's ini sections, keys,
// extensions and entry names need them.
#pragma once

#include <string_view>

namespace brimforge {

// The partner that stands for c's case class (lumbra::foldCase: Unicode's simple upper-case
// mapping, as Windows compares names); a code unit without case is its own partner.
char16_t FoldCase(char16_t c);

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// Order of names ignoring case as EqualsIgnoreCase does; names equal that way go by their
// exact code units, so that no two different names tie.
bool SortsBeforeIgnoreCase(std::u16string_view a, std::u16string_view b);

// The text without the characters from U+0000 to U+0020 at both ends.
std::u16string_view TrimBlanks(std::u16string_view text);

inline bool IsBlank(char16_t c) { return c <= u' '; }

}  // namespace brimforge
