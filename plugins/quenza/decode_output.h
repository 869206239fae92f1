// The decoder's output: applies literals and matches to the caller's destination with the
// rules of the end of the output.
//
// It has two ways. The checked way takes one item at a time, knows every rule of the end of
// the output and of offsets, and writes exactly the item's bytes. The hot loop's way takes a
// turn (one run of literals and one match) without those checks, for a caller that has asked
// whether the turn is far enough from both ends, and writes with wide stores: 16 or 32 bytes
// for a shorter item, running ahead of the output into bytes that later items overwrite.
//
// The caller's bytes there still matter: a match of offset 0 keeps them, and a decode that
// fails or is cancelled must leave them as they were. So before a wide store first reaches a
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
    static constexpr uint32_t kSaved = 256;  // caller's bytes saved at a time, ahead of stores
    static constexpr uint32_t kRing = 4096;  // a power of two, far more than ever needed
    using SavedBytes = std::byte[kRing + kSaved];

    // The object is small and copyable, so that a hot loop can keep it in registers; the
    // saved bytes live apart from it.
    DecodeOutput(std::span<std::byte> destination, SavedBytes& saved)
        : bytes_(destination.data()),
          saved_(saved),
          expected_(static_cast<uint32_t>(destination.size())),
          turnStop_(expected_ >= kTurnRoom ? expected_ - kTurnRoom + 1 : 0) {}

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

    // The hot loop's way. Before each turn the loop asks readyForTurn(), which saves the
    // caller's bytes ahead of the turn's stores, or says that the turn would come too near
    // the end of the output. Offsets are not checked: the loop runs only once
    // offsetsAreInside().

    bool offsetsAreInside() const { return written_ >= kMaxOffset; }
    bool readyForTurn() {
        // Saved bytes reach no further than the expected length, so while they cover the
        // turn, so does the output.
        if (written_ + kTurnReach <= savedEnd_) return true;
        if (written_ >= turnStop_) return false;
        saveCallerBytesAhead();
        return true;
    }

    // count (0 to 32) literals from a place where 32 bytes can be read.
    void literalsInTurn(const std::byte* from, uint32_t count) {
        copyChunk<kChunk>(bytes_ + written_, from);
        if (count > kChunk) copyChunk<kChunk>(bytes_ + written_ + kChunk, from + kChunk);
        written_ += count;
    }

    // The turn's match when its length is 1 to 14, the most common kind, or false, with
    // nothing written, for one that needs the checked way (offset 0).
    bool shortMatchInTurn(uint32_t length, uint32_t offset) {
        std::byte* at = bytes_ + written_;
        if (offset >= length) {
            copyChunk<kChunk>(at, at - offset);
        } else if (offset != 0) {
            copyMatch(at, offset, length);
        } else {
            return false;
        }
        written_ += length;
        return true;
    }

    // The turn's match, or false, with nothing written, for one that needs the checked way
    // (offset 0, or longer than what is left). Up to 32 bytes take two chunks, the second
    // loaded after the first is stored, so an offset of 16 or more suffices for them to repeat
    // earlier output correctly.
    bool matchInTurn(uint32_t length, uint32_t offset) {
        std::byte* at = bytes_ + written_;
        if (length <= kChunk && offset >= length) {
            copyChunk<kChunk>(at, at - offset);
        } else if (length <= 2 * kChunk && offset >= kChunk) {
            copyChunk<kChunk>(at, at - offset);
            copyChunk<kChunk>(at + kChunk, at + kChunk - offset);
        } else if (offset != 0 && length <= room()) {
            copyMatch(at, offset, length);
        } else {
            return false;
        }
        written_ += length;
        return true;
    }

private:
    // A turn's stores reach a run of up to 32 literals and then a match of up to 32 bytes past
    // the output; saving ahead of them reads up to kSaved bytes further.
    static constexpr uint32_t kTurnReach = 2 * kWide;
    static constexpr uint32_t kTurnRoom = kTurnReach + kSaved;

    // Saves the next kSaved destination bytes that no store has reached yet, into the ring at
    // their positions modulo its size. Bytes between savedEnd_ and the output, if any, were
    // written by an exact copy and need no saving.
    void saveCallerBytesAhead() {
        const uint32_t position = std::max(savedEnd_, written_);
        const uint32_t slot = position & (kRing - 1);
        for (uint32_t done = 0; done < kSaved; done += kChunk) {
            copyChunk<kChunk>(saved_ + slot + done, bytes_ + position + done);
        }
        if (slot > kRing - kSaved) std::memcpy(saved_, saved_ + kRing, slot + kSaved - kRing);
        savedEnd_ = position + kSaved;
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
    uint32_t turnStop_;  // turns only while written_ is below this
    uint32_t written_ = 0;
    uint32_t savedEnd_ = 0;  // the ring holds the caller's bytes from written_ up to here
};

}  // namespace lumbra::quenza
