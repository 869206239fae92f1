#include "plugins/quenza/chain_match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {
namespace {

// Links are kept for the last kLinkSlots positions, more than the window reaches back.
constexpr uint32_t kLinkSlots = 2048;
static_assert(kLinkSlots > kMaxOffset && std::has_single_bit(kLinkSlots));
constexpr uint32_t kTripleHashBits = 12;

uint32_t pairAt(const std::byte* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t tripleHashAt(const std::byte* p) {
    const uint32_t triple = pairAt(p) | static_cast<uint32_t>(p[2]) << 16;
    return (triple * 2654435761u) >> (32 - kTripleHashBits);
}

uint64_t load64(const std::byte* p) {
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

}  // namespace

// Entries hold a position plus 1, so that 0 means "none" and an entry is inside the window
// exactly when it is above the window's floor (see find).
struct ChainMatchFinder::Index {
    uint32_t pairHead[1 << 16];
    uint32_t tripleHead[1 << kTripleHashBits];
    uint32_t tripleLink[kLinkSlots];
};

ChainMatchFinder::ChainMatchFinder(std::span<const std::byte> source)
    : source_(source), index_(std::make_unique<Index>()) {}

ChainMatchFinder::~ChainMatchFinder() = default;

void ChainMatchFinder::indexUpTo(uint32_t position) {
    const std::byte* const s = source_.data();
    const auto size = static_cast<uint32_t>(source_.size());
    Index& index = *index_;
    for (; indexed_ < position; ++indexed_) {
        const uint32_t p = indexed_;
        if (p + 2 < size) {
            uint32_t& head = index.tripleHead[tripleHashAt(s + p)];
            index.tripleLink[p & (kLinkSlots - 1)] = head;
            head = p + 1;
        }
        if (p + 1 < size) index.pairHead[pairAt(s + p)] = p + 1;
    }
}

uint32_t ChainMatchFinder::matchLength(uint32_t candidate, uint32_t position,
                                       uint32_t limit) const {
    const std::byte* const a = source_.data() + candidate;
    const std::byte* const b = source_.data() + position;
    uint32_t length = 0;
    for (; length + 8 <= limit; length += 8) {
        const uint64_t differ = load64(a + length) ^ load64(b + length);
        if (differ != 0) {
            return length + static_cast<uint32_t>(std::countr_zero(differ)) / 8;
        }
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

Match ChainMatchFinder::find(uint32_t position, uint32_t limit) {
    indexUpTo(position);
    Match best{matchLength(position - 1, position, limit), 1};
    if (best.length == limit) return best;

    const std::byte* const s = source_.data();
    const Index& index = *index_;
    const uint32_t floor = position > kMaxOffset ? position - kMaxOffset : 0;
    if (limit >= 3) {
        // Only a candidate longer than both the best so far and 2 bytes counts here; one that
        // differs at that length is passed over without a full comparison.
        uint32_t beat = std::max(best.length, kMinMatchLength);
        for (uint32_t entry = index.tripleHead[tripleHashAt(s + position)]; entry > floor;
             entry = index.tripleLink[(entry - 1) & (kLinkSlots - 1)]) {
            const uint32_t candidate = entry - 1;
            if (s[candidate + beat] != s[position + beat]) continue;
            const uint32_t length = matchLength(candidate, position, limit);
            if (length > beat) {
                best = {length, position - candidate};
                if (length == limit) break;
                beat = length;
            }
        }
    }
    if (best.length < kMinMatchLength && limit >= kMinMatchLength) {
        const uint32_t entry = index.pairHead[pairAt(s + position)];
        if (entry > floor) best = {kMinMatchLength, position - (entry - 1)};
    }
    return best;
}

}  // namespace lumbra::quenza
