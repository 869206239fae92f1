#include "plugins/quenza/chain_match_finder.h"

#include <algorithm>

namespace lumbra::quenza {
namespace {

// The bytes from p on as the tables take them, for the last positions, which have fewer than
// 4 bytes to read: a pair, and a triple in the low 3 bytes of a word.
uint32_t pairAt(const std::byte* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t tripleAt(const std::byte* p) { return pairAt(p) | static_cast<uint32_t>(p[2]) << 16; }

}  // namespace

ChainMatchFinder::ChainMatchFinder(std::span<const std::byte> source)
    : source_(source), index_(std::make_unique<Index>()) {}

ChainMatchFinder::~ChainMatchFinder() = default;

// For the last positions, which have fewer than 4 bytes to read.
void ChainMatchFinder::indexUpTo(uint32_t position) {
    const std::byte* const s = source_.data();
    const auto size = static_cast<uint32_t>(source_.size());
    Index& index = *index_;
    for (uint32_t p = indexed_; p < position; ++p) {
        const uint32_t entry = p + 1;
        if (p + 2 < size) {
            uint32_t& head = index.tripleHead[tripleHash(tripleAt(s + p))];
            index.tripleLink[entry & (kLinkSlots - 1)] = head;
            head = entry;
        }
        if (p + 1 < size) index.pairHead[pairAt(s + p)] = entry;
    }
    indexed_ = std::max(indexed_, position);
}

uint32_t ChainMatchFinder::commonLength(uint32_t candidate, uint32_t position, uint32_t from,
                                        uint32_t limit) const {
    const std::byte* const a = source_.data() + candidate;
    const std::byte* const b = source_.data() + position;
    uint32_t length = from;
    for (; length + kWord <= limit; length += kWord) {
        const uint64_t differ = load64(a + length) ^ load64(b + length);
        if (differ != 0) return length + static_cast<uint32_t>(std::countr_zero(differ)) / 8;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

// Bytes equal to the pattern's byte from p on, at most max of them.
uint32_t ChainMatchFinder::runFrom(uint32_t p, uint64_t pattern, uint32_t max) const {
    const std::byte* const s = source_.data();
    uint32_t length = 0;
    for (; length + kWord <= max; length += kWord) {
        const uint64_t differ = load64(s + p + length) ^ pattern;
        if (differ != 0) return length + static_cast<uint32_t>(std::countr_zero(differ)) / 8;
    }
    while (length < max && s[p + length] == static_cast<std::byte>(pattern)) ++length;
    return length;
}

// The first position of the run of the pattern's byte that holds p, but not below floor.
uint32_t ChainMatchFinder::runStart(uint32_t p, uint64_t pattern, uint32_t floor) const {
    const std::byte* const s = source_.data();
    uint32_t start = p;
    for (; start >= floor + kWord; start -= kWord) {
        const uint64_t differ = load64(s + start - kWord) ^ pattern;
        if (differ != 0) return start - static_cast<uint32_t>(std::countl_zero(differ)) / 8;
    }
    while (start > floor && s[start - 1] == static_cast<std::byte>(pattern)) --start;
    return start;
}

// A position with a repeat of the byte before or entries in its chain, and at least kWord
// bytes left. Each candidate's first 8 bytes are compared in one read; once the best match
// is 8 bytes or longer, the 8 bytes that end one past it decide whether a candidate is worth
// a full comparison.
Match ChainMatchFinder::findWide(uint32_t position, uint32_t limit, uint32_t head,
                                 uint32_t pairEntry) const {
    const std::byte* const s = source_.data();
    const uint64_t here = load64(s + position);
    const uint64_t pattern = (here & 0xFF) * 0x0101010101010101ull;
    const uint32_t run = runFrom(position, pattern, limit);
    // Offset 1 repeats the byte before: as far as the run goes when that byte is the same.
    Match best{s[position - 1] == s[position] ? run : 0, 1};
    if (best.length == limit) return best;
    const uint32_t floor = windowFloor(position);
    if (run >= 3) {
        best = findAfterRuns(position, limit, run, best, head);
    } else {
        const auto lengthAbove = [&](uint32_t candidate, uint32_t beat) -> uint32_t {
            if (beat < kWord) {
                const uint64_t differ = load64(s + candidate) ^ here;
                if (differ != 0) return static_cast<uint32_t>(std::countr_zero(differ)) / 8;
                return commonLength(candidate, position, kWord, limit);
            }
            const uint32_t tail = beat + 1 - kWord;
            if (load64(s + candidate + tail) != load64(s + position + tail)) return 0;
            return commonLength(candidate, position, 0, limit);
        };
        // Only a candidate longer than both the best so far and 2 bytes counts here.
        uint32_t beat = std::max(best.length, kMinMatchLength);
        // The nearest entry is taken without a branch on whether it is in the window: when
        // it is not, the candidate is offset 1's, which cannot beat itself.
        const bool inWindow = head > floor;
        const uint32_t first = inWindow ? head - 1 : position - 1;
        const uint32_t firstLength = lengthAbove(first, beat);
        const bool firstWins = firstLength > beat;
        best.offset = firstWins ? position - first : best.offset;
        best.length = firstWins ? firstLength : best.length;
        beat = firstWins ? firstLength : beat;
        if (best.length == limit) return best;
        const Index& index = *index_;
        const uint32_t second = index.tripleLink[head & (kLinkSlots - 1)];
        for (uint32_t entry = inWindow ? second : 0; entry > floor;
             entry = index.tripleLink[entry & (kLinkSlots - 1)]) {
            const uint32_t candidate = entry - 1;
            const uint32_t length = lengthAbove(candidate, beat);
            if (length > beat) {
                best = {length, position - candidate};
                if (length == limit) return best;
                beat = length;
            }
        }
    }
    if (best.length < kMinMatchLength && pairEntry > floor) {
        best = {kMinMatchLength, position + 1 - pairEntry};
    }
    return best;
}

// The position starts with run equal bytes, 3 or more (capped at limit), so every match of 3
// bytes or more lies in an earlier run of that byte, and the chain lists every position of
// every such run. Of a run of length r, one position can beat all the others: when r >= run,
// the one run bytes before its end, which matches the run and then whatever follows both;
// otherwise its first position, which matches r bytes. A run that its first visit shows to
// be long is therefore taken in one step, and the walk goes on below its first position;
// shorter ones are walked position by position. The run that reaches the position itself
// gives nothing that offset 1 has not.
Match ChainMatchFinder::findAfterRuns(uint32_t position, uint32_t limit, uint32_t run,
                                      Match best, uint32_t head) const {
    // A candidate with this many more of the byte below it starts its run's long step.
    constexpr uint32_t kLongBelow = 5;
    const std::byte* const s = source_.data();
    const Index& index = *index_;
    const uint32_t floor = windowFloor(position);
    const uint64_t here = load64(s + position);
    const uint64_t pattern = (here & 0xFF) * 0x0101010101010101ull;
    uint32_t beat = std::max(best.length, kMinMatchLength);
    // True when the search is over.
    const auto consider = [&](uint32_t candidate, uint32_t length) {
        if (length > beat) {
            best = {length, position - candidate};
            beat = length;
        }
        return length == limit;
    };
    for (uint32_t entry = head; entry > floor;) {
        const uint32_t candidate = entry - 1;
        if (candidate >= floor + kLongBelow && load64(s + candidate - kLongBelow) == pattern) {
            const uint32_t start = runStart(candidate - kLongBelow, pattern, floor);
            const uint32_t end = candidate + runFrom(candidate, pattern, position - candidate);
            if (end < position) {
                const uint32_t length = end - start;
                const bool found =
                    length < run
                        ? consider(start, length)
                        : consider(end - run, run < limit
                                                  ? commonLength(end - run, position, run, limit)
                                                  : run);
                if (found) return best;
            }
            if (start <= floor) break;
            entry = index.tripleLink[(start + 1) & (kLinkSlots - 1)];
            continue;
        }
        const uint64_t differ = load64(s + candidate) ^ here;
        if (consider(candidate, differ != 0
                                    ? static_cast<uint32_t>(std::countr_zero(differ)) / 8
                                    : commonLength(candidate, position, kWord, limit))) {
            return best;
        }
        entry = index.tripleLink[entry & (kLinkSlots - 1)];
    }
    return best;
}

// Fewer than kWord bytes are left: the same rule, byte by byte.
Match ChainMatchFinder::findNearEnd(uint32_t position, uint32_t limit) {
    indexUpTo(position);
    const std::byte* const s = source_.data();
    Match best{commonLength(position - 1, position, 0, limit), 1};
    if (best.length == limit) return best;
    const Index& index = *index_;
    const uint32_t floor = windowFloor(position);
    if (limit >= 3) {
        uint32_t beat = std::max(best.length, kMinMatchLength);
        for (uint32_t entry = index.tripleHead[tripleHash(tripleAt(s + position))]; entry > floor;
             entry = index.tripleLink[entry & (kLinkSlots - 1)]) {
            const uint32_t candidate = entry - 1;
            const uint32_t length = commonLength(candidate, position, 0, limit);
            if (length > beat) {
                best = {length, position - candidate};
                if (length == limit) return best;
                beat = length;
            }
        }
    }
    if (best.length < kMinMatchLength && limit >= kMinMatchLength) {
        const uint32_t entry = index.pairHead[pairAt(s + position)];
        if (entry > floor) best = {kMinMatchLength, position + 1 - entry};
    }
    return best;
}

}  // namespace lumbra::quenza
