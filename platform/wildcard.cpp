/*
 * Compares a whole name with a pattern of "*", "?" and literals that ignore case, going back only
 * to the latest star.
 */
#include "common/case_folding.h"
#include "platform/directory_listing.h"

namespace lumbra::platform {

bool matchesWildcard(std::u16string_view name, std::u16string_view pattern) {
    // Iterative glob with single-star backtracking: linear enough for file names.
    size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || foldCase(pattern[p]) == foldCase(name[n]))) {
            ++n, ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // The star takes one more character and the rest is tried again: for "*.txt" and
            // "a.txt.txt" it grows until it covers "a.txt".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace lumbra::platform
