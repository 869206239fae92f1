/*
 * Compares text one UTF-16 code unit at a time after folding, so texts of different length are
 * never equal.
 */
#include "tool/settings/text_compare.h"

#include <algorithm>

#include "common/case_folding.h"

namespace brimforge {

char16_t FoldCase(char16_t c) { return lumbra::foldCase(c); }

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

bool SortsBeforeIgnoreCase(std::u16string_view a, std::u16string_view b) {
    const auto folded = [](char16_t x, char16_t y) { return FoldCase(x) < FoldCase(y); };
    // Both directions are tried, and when neither holds the names are equal but for case. For "a"
    // and "A" the exact code units then decide, and "A" comes first.
    if (std::ranges::lexicographical_compare(a, b, folded)) return true;
    if (std::ranges::lexicographical_compare(b, a, folded)) return false;
    return a < b;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace brimforge
