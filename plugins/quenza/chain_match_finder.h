// The shipped match finder: the same choice as the exhaustive scan at every position, found
// through an index of earlier positions.
//
// Every match of 3 bytes or more starts with the same 3 bytes as the position, so a hash
// chain over 3-byte prefixes, walked from the nearest entry outwards with a strict "longer
// wins" rule, finds the longest of them and the nearest among equals. A match of exactly 2
// bytes matters only when no longer one exists, and then it is the nearest occurrence of the
// 2-byte prefix, which a table over all 65536 byte pairs gives in one look-up. Offset 1 is
// tried first, as in the scan, and wins every tie. Runs of one byte, whose chains list every
// position of every run, are taken a run at a time (see findAfterRuns).
//
// The index has a fixed size (392 KiB whatever the source length), is allocated once per
// finder and holds no position older than the window needs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "plugins/quenza/match.h"
#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {

class ChainMatchFinder {
public:
    explicit ChainMatchFinder(std::span<const std::byte> source);
    ~ChainMatchFinder();
    ChainMatchFinder(const ChainMatchFinder&) = delete;
    ChainMatchFinder& operator=(const ChainMatchFinder&) = delete;

    // As ExhaustiveMatchFinder::find, but positions must come in ascending order (each
    // position at most once): every position below the one asked for joins the index.
    // Inlined into the encoder's loop: most positions end here.
    [[gnu::always_inline]] Match find(uint32_t position, uint32_t limit) {
        if (limit < kWord) return findNearEnd(position, limit);
        const std::byte* const s = source_.data();
        const uint32_t word = load32(s + position);
        uint32_t& tripleSlot = index_->tripleHead[tripleHash(word)];
        uint32_t& pairSlot = index_->pairHead[word & 0xFFFF];
        // The position's own entries are fetched while the positions before it join.
        __builtin_prefetch(&tripleSlot, 1);
        __builtin_prefetch(&pairSlot, 1);
        indexWideUpTo(position);
        const uint32_t head = tripleSlot;
        const uint32_t pairEntry = pairSlot;
        // The position joins too, now that its slots are at hand; the search goes on from
        // the entries it displaces.
        index_->tripleLink[(position + 1) & (kLinkSlots - 1)] = head;
        tripleSlot = position + 1;
        pairSlot = position + 1;
        indexed_ = position + 1;
        // Most positions have no earlier position in their chain: only the nearest byte pair
        // can give them a match. (Offset 1 cannot give them more, since a repeat of 3 bytes
        // or more from the byte before puts that byte's position in the same chain.)
        const uint32_t floor = windowFloor(position);
        if (head <= floor) {
            return pairEntry > floor ? Match{kMinMatchLength, position + 1 - pairEntry}
                                     : Match{0, 1};
        }
        return findWide(position, limit, head, pairEntry);
    }

private:
    static constexpr uint32_t kWord = 8;
    // Links are kept for the last kLinkSlots positions, more than the window reaches back.
    static constexpr uint32_t kLinkSlots = 2048;
    static_assert(kLinkSlots > kMaxOffset && std::has_single_bit(kLinkSlots));
    // 32768 chains for the 1535 positions of a window: few positions share one by chance,
    // so that most positions with no earlier triple of their own find an empty chain.
    static constexpr uint32_t kTripleHashBits = 15;

    // Entries hold a position plus 1, so that 0 means "none" and an entry is inside the
    // window exactly when it is above the window's floor. Links are found by entry.
    struct Index {
        uint32_t tripleHead[1 << kTripleHashBits];
        uint32_t tripleLink[kLinkSlots];
        uint32_t pairHead[1 << 16];
    };

    // Multi-byte reads are little-endian: a match length is the count of trailing zero
    // bytes of two words XORed.
    static_assert(std::endian::native == std::endian::little);
    static uint64_t load64(const std::byte* p) {
        uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    static uint32_t load32(const std::byte* p) {
        uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    // Of the first 3 bytes of a word (the shift drops the fourth).
    static uint32_t tripleHash(uint32_t word) {
        return ((word << 8) * 2654435761u) >> (32 - kTripleHashBits);
    }
    static uint32_t windowFloor(uint32_t position) {
        return position > kMaxOffset ? position - kMaxOffset : 0;
    }

    // Positions up to position - 1, all with 4 bytes to read, join the index.
    void indexWideUpTo(uint32_t position) {
        if (indexed_ == position) return;
        uint32_t* const tripleHead = index_->tripleHead;
        uint32_t* const tripleLink = index_->tripleLink;
        uint32_t* const pairHead = index_->pairHead;
        const auto insert = [&](uint32_t entry, uint32_t word) {
            const uint32_t bucket = tripleHash(word);
            tripleLink[entry & (kLinkSlots - 1)] = tripleHead[bucket];
            tripleHead[bucket] = entry;
            pairHead[word & 0xFFFF] = entry;
        };
        // Two positions from one 8-byte read; the position asked for has 8 bytes left.
        const std::byte* word = source_.data() + indexed_;
        uint32_t entry = indexed_ + 1;
        for (; entry < position; entry += 2, word += 2) {
            const uint64_t bytes = load64(word);
            insert(entry, static_cast<uint32_t>(bytes));
            insert(entry + 1, static_cast<uint32_t>(bytes >> 8));
        }
        if (entry == position) insert(entry, load32(word));
        indexed_ = position;
    }

    void indexUpTo(uint32_t position);
    Match findWide(uint32_t position, uint32_t limit, uint32_t head, uint32_t pairEntry) const;
    Match findAfterRuns(uint32_t position, uint32_t limit, uint32_t run, Match best,
                        uint32_t head) const;
    Match findNearEnd(uint32_t position, uint32_t limit);
    uint32_t commonLength(uint32_t candidate, uint32_t position, uint32_t from,
                          uint32_t limit) const;
    uint32_t runFrom(uint32_t p, uint64_t pattern, uint32_t max) const;
    uint32_t runStart(uint32_t p, uint64_t pattern, uint32_t floor) const;

    std::span<const std::byte> source_;
    std::unique_ptr<Index> index_;
    uint32_t indexed_ = 0;  // positions below this one are in the index
};

}  // namespace lumbra::quenza
