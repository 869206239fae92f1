// How the programs and the platform layer fold letter case: one rule, so that what the list
// reader calls a duplicate, what extraction calls a clash and what a wildcard matches never
// drift apart. Header-only, so that platform/ uses it without depending on this library.
#pragma once

#include <algorithm>
#include <iterator>

#include "common/case_folding_table.h"

namespace lumbra {

// The one member of c's case class that stands for all of it: two code units fold to the same
// partner exactly when their simple upper-case mappings in Unicode are equal, which is how
// Windows and the other case-blind file systems compare names, one UTF-16 code unit at a time.
// Every character a code page can hold is covered (Roman numerals, Greek final sigma, the micro
// sign and full-width letters among them); the partner is the lower-case letter where there
// is one. Code units without case are their own partner.
constexpr char16_t foldCase(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    const auto& table = case_folding::kFoldedUnits;
    const auto* found = std::lower_bound(std::begin(table), std::end(table), c,
                                         [](const case_folding::FoldedUnit& entry, char16_t unit) {
                                             return entry.unit < unit;
                                         });
    return found != std::end(table) && found->unit == c ? found->folded : c;
}

}  // namespace lumbra
