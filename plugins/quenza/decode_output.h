// The decoder's output: applies literals and matches to the caller's destination with the
// rules of the end of the output.
//
// It has two ways. The checked way takes one item at a time, knows every rule of the end of
// the output and of offsets, and writes exactly the item's bytes. The fast loop's way hands
// out the destination a group at a time, for a caller that has asked whether the group is far
// enough from the end, and that writes with wide stores: 16 or 32 bytes for a shorter item,
// running ahead of the output into bytes that later items overwrite.
//
// The caller's bytes there still matter: a match of offset 0 keeps them, and a decode that
// fails or is cancelled must leave them as they were. So before a group's stores can reach a
// byte, the byte is saved in a small ring, from which those cases (and every progress report)
// put it back. Seen from outside, every byte is written exactly once, in order, as by a
// byte-by-byte decoder.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "plugins/quenza/byte_copy.h"
#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {

enum class Step { goOn, complete, bad, cancelled };

class DecodeOutput {
public:
    static constexpr uint32_t kChunk = 16;   // bytes of one wide load or store
    static constexpr uint32_t kWide = 32;    // the farthest a wide store reaches past the output
    static constexpr uint32_t kRing = 4096;  // a power of two, more than is ever saved at once
    using SavedBytes = std::byte[kRing];

    // The object is small and copyable, so that a hot loop can keep it in registers; the
    // saved bytes live apart from it.
    DecodeOutput(std::span<std::byte> destination, SavedBytes& saved)
        : bytes_(destination.data()),
          saved_(saved),
          expected_(static_cast<uint32_t>(destination.size())) {}

    uint32_t written() const { return written_; }
    uint32_t room() const { return expected_ - written_; }

    // The checked way.

    // count (0 to 32) literal items at from. As many as fit are applied, but at least one,
    // which fails on a complete output; count is left at the number applied.
    Step literals(const std::byte* from, uint32_t& count) {
        count = std::min(count, std::max(room(), 1u));
        if (count == 0) return Step::goOn;
        if (room() == 0) return Step::bad;
        copyDisjoint(bytes_ + written_, from, count);
        written_ += count;
        return written_ == expected_ ? Step::complete : Step::goOn;
    }

    // A match at the output position: one that would end one byte past the expected length
    // ends there, and one that still does not fit, or reaches back before the output, is bad.
    // (Leaving a match that does not fit to the final length check would let data whose first
    // item is such a match pass for an expected length of 0.)
    Step match(uint32_t length, uint32_t offset) {
        if (uint64_t{room()} + 1 == length) --length;
        if (room() < length || offset > written_) return Step::bad;
        if (offset == 0) {
            putBackCallerBytes(written_ + length);
        } else {
            copyMatch(bytes_ + written_, offset, length);
        }
        written_ += length;
        return written_ == expected_ ? Step::complete : Step::goOn;
    }

    // Restores the caller's bytes that wide stores have covered beyond the output.
    void putBackCallerBytes() { putBackCallerBytes(written_ + kWide); }

    // The fast loop's way. It writes through cursor() itself, without the checks above, one
    // group at a time: readyForGroup() says whether the next kGroupReach bytes lie inside the
    // expected length with the caller's bytes there saved, saving more first where needed.

    // The farthest the stores of one group reach past the output where the group starts: 32
    // items that each advance the output by at most 32 bytes, and a last store of 32 bytes.
    // A longer match is the loop's to check against room(), and it asks again after one.
    static constexpr uint32_t kGroupReach = kItemsPerGroup * kWide + kWide;

    bool readyForGroup() {
        if (reachIsSaved(cursor())) return true;
        if (room() < kGroupReach) return false;
        saveCallerBytesAhead();
        return true;
    }
    // What readyForGroup() would say, without saving anything.
    bool groupFits() const { return reachIsSaved(cursor()) || room() >= kGroupReach; }
    // For a loop that asks of each item's stores whether they stay inside the expected
    // length: saves the caller's bytes up to a group's reach, or up to that length where it
    // comes first.
    void saveAheadOfTurns() {
        if (!reachIsSaved(cursor())) saveCallerBytesAhead();
    }
    std::byte* cursor() const { return bytes_ + written_; }
    // Whether a group's reach from at, where the loop has written up to, is saved already:
    // readyForGroup() there would say yes without saving more.
    bool reachIsSaved(const std::byte* at) const {
        return static_cast<uint64_t>(at - bytes_) + kGroupReach <= savedEnd_;
    }
    void advanceTo(const std::byte* at) { written_ = static_cast<uint32_t>(at - bytes_); }

private:
    // Saved ahead of the group's reach at a time, so that most groups find their bytes saved.
    static constexpr uint32_t kSaveAhead = 1024;
    static_assert(kGroupReach + kSaveAhead <= kRing, "the ring holds what is saved at once");

    // Saves the destination bytes that no store has reached yet, up to kSaveAhead past the
    // group's reach (or the expected length), into the ring at their positions modulo its size.
    // Bytes between savedEnd_ and the output, if any, were written by an exact copy and need
    // no saving.
    void saveCallerBytesAhead() {
        const uint32_t from = std::max(savedEnd_, written_);
        const uint32_t to = written_ + std::min(room(), kGroupReach + kSaveAhead);
        const uint32_t slot = from & (kRing - 1);
        const uint32_t first = std::min(to - from, kRing - slot);
        std::memcpy(saved_ + slot, bytes_ + from, first);
        std::memcpy(saved_, bytes_ + from + first, to - from - first);
        savedEnd_ = to;
    }

    // Every byte from the output up to savedEnd_ is in the ring: the caller's byte, which is
    // also what the destination holds where no wide store has reached.
    void putBackCallerBytes(uint32_t end) {
        for (uint32_t p = written_; p < std::min(end, savedEnd_); ++p) {
            bytes_[p] = saved_[p & (kRing - 1)];
        }
    }

    std::byte* bytes_;
    std::byte* saved_;
    uint32_t expected_;
    uint32_t written_ = 0;
    uint32_t savedEnd_ = 0;  // the ring holds the caller's bytes from written_ up to here
};

}  // namespace lumbra::quenza
