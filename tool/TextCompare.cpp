/*
 * Compares and trims UTF-16 text without using a locale. FoldCase maps one code unit to one code
 * unit, and both comparisons apply it to each side, so letters outside its ranges must match
 * exactly.
 */
#include "tool/TextCompare.h"

#include <algorithm>

namespace brimforge {

char16_t FoldCase(char16_t c) {
    const auto shifted = [c](char16_t offset) { return static_cast<char16_t>(c + offset); };
    if (c >= u'A' && c <= u'Z') return shifted(0x20);
    if (c < 0xC0) return c;
    // 0xD7 is the multiplication sign, which lies among the capitals but has no small form.
    if (c <= 0xDE && c != 0xD7) return shifted(0x20);                    // Latin-1
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return shifted(0x20);    // Greek
    if (c >= 0x410 && c <= 0x42F) return shifted(0x20);                  // Cyrillic
    // These capitals lie 0x50 below their small letters: 0x400 becomes 0x450.
    if (c >= 0x400 && c <= 0x40F) return shifted(0x50);                  // Cyrillic Ѐ-Џ
    if (c >= 0xFF21 && c <= 0xFF3A) return shifted(0x20);                // full-width A-Z
    return c;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

bool SortsBeforeIgnoreCase(std::u16string_view a, std::u16string_view b) {
    const auto folded = [](char16_t x, char16_t y) { return FoldCase(x) < FoldCase(y); };
    if (std::ranges::lexicographical_compare(a, b, folded)) return true;
    if (std::ranges::lexicographical_compare(b, a, folded)) return false;
    // Texts that differ only in case are ordered by their code units, so "A" comes before "a" and
    // only identical texts tie.
    return a < b;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace brimforge
