#include "plugins/quenza/exhaustive_match_finder.h"

#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {

Match ExhaustiveMatchFinder::find(uint32_t position, uint32_t limit) const {
    const std::byte* const s = source_.data();
    // Offset 1 first: the run of bytes equal to the byte before each of them.
    Match best{0, 1};
    while (best.length < limit && s[position + best.length] == s[position + best.length - 1]) {
        ++best.length;
    }
    if (position < 2 || best.length == limit) return best;
    // Then offsets 2, 3, ... outwards; a farther candidate wins only by being longer, and the
    // compared bytes may run past position (a match may overlap its own output).
    const uint32_t farthest = position > kMaxOffset ? position - kMaxOffset : 0;
    for (uint32_t candidate = position - 2;; --candidate) {
        uint32_t length = 0;
        while (length < limit && s[candidate + length] == s[position + length]) ++length;
        if (length > best.length) {
            best = {length, position - candidate};
            if (length == limit) break;
        }
        if (candidate == farthest) break;
    }
    return best;
}

}  // namespace lumbra::quenza
