// The decoder's output: applies literals and matches to the caller's destination with the
// rules of the end of the output, using wide stores where there is room.
//
// A wide store writes 16 bytes for an item of up to 16, or 32 for a match of up to 32, so it
// runs ahead of the output into bytes that later items overwrite. The caller's bytes there
// still matter: a match of offset 0 keeps them, and a decode that fails or is cancelled must
// leave them as they were. So before a wide store first reaches a byte, the byte is saved in a
// small ring, from which those cases (and every progress report) put it back. Seen from
// outside, every byte is written exactly once, in order, as by a byte-by-byte decoder.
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
    static constexpr uint32_t kSaved = 64;   // caller's bytes saved at a time, ahead of stores
    static constexpr uint32_t kRing = 4096;  // a power of two, far more than ever needed
    using SavedBytes = std::byte[kRing + kSaved];

    // The object is small and copyable, so that a hot loop can keep it in registers; the
    // saved bytes live apart from it.
    DecodeOutput(std::span<std::byte> destination, SavedBytes& saved)
        : bytes_(destination.data()),
          saved_(saved),
          expected_(static_cast<uint32_t>(destination.size())),
          wideStop_(expected_ >= kWideRoom ? expected_ - kWideRoom + 1 : 0),
          farMatchSpan_(wideStop_ > kMaxOffset ? wideStop_ - kMaxOffset : 0) {}

    uint32_t written() const { return written_; }
    uint32_t room() const { return expected_ - written_; }

    // count (0 to 32) literal items at from, where readable bytes may be read. As many as fit
    // are applied, but at least one, which fails on a complete output; count is left at the
    // number applied.
    Step literals(const std::byte* from, uint32_t readable, uint32_t& count) {
        if (count <= kChunk && readable >= kChunk && written_ < wideStop_) {
            storeWide<1>(from, count);
            return Step::goOn;
        }
        count = std::min(count, std::max(room(), 1u));
        return literalsNearLimits(from, count);
    }

    // A match at the output position: one that would end one byte past the expected length
    // ends there, and one that still does not fit, or reaches back before the output, is bad.
    // (Leaving a match that does not fit to the final length check would let data whose first
    // item is such a match pass for an expected length of 0.)
    Step match(uint32_t length, uint32_t offset) {
        // The common case first: short, not overlapping itself, far from both ends of the
        // output (so that no offset of the format reaches back before it). Up to 32 bytes
        // take two chunks, the second loaded after the first is stored, so an offset of 16
        // or more suffices for them to repeat earlier output correctly.
        if (written_ - kMaxOffset < farMatchSpan_) {
            if (length <= kChunk && offset >= length) {
                storeWide<1>(bytes_ + written_ - offset, length);
                return Step::goOn;
            }
            if (length <= 2 * kChunk && offset >= kChunk) {
                storeWide<2>(bytes_ + written_ - offset, length);
                return Step::goOn;
            }
        }
        return matchNearLimits(length, offset);
    }

    // Restores the caller's bytes that wide stores have covered beyond the output.
    void putBackCallerBytes() { putBackCallerBytes(written_ + kWide); }

private:
    // A wide store and the saving of the bytes ahead of it stay inside the expected length.
    static constexpr uint32_t kWideRoom = kWide + kSaved;

    // Out of line, so that the common cases above stay small enough to inline.
    [[gnu::noinline]] Step literalsNearLimits(const std::byte* from, uint32_t count) {
        if (count == 0) return Step::goOn;
        if (room() == 0) return Step::bad;
        copyDisjoint(bytes_ + written_, from, count);
        advance(count);
        return written_ == expected_ ? Step::complete : Step::goOn;
    }

    [[gnu::noinline]] Step matchNearLimits(uint32_t length, uint32_t offset) {
        if (uint64_t{room()} + 1 == length) --length;
        if (room() < length || offset > written_) return Step::bad;
        if (offset == 0) {
            putBackCallerBytes(written_ + length);
        } else {
            copyMatch(bytes_ + written_, offset, length);
        }
        advance(length);
        return written_ == expected_ ? Step::complete : Step::goOn;
    }

    void advance(uint32_t count) { written_ += count; }

    // Stores Chunks chunks of kChunk bytes, one after the other. The bytes up to kWide past
    // the output are saved before any store reaches them.
    template <uint32_t Chunks>
    void storeWide(const std::byte* from, uint32_t count) {
        static_assert(Chunks * kChunk <= kWide);
        if (written_ + kWide > savedEnd_) saveCallerBytesAhead();
        for (uint32_t k = 0; k < Chunks; ++k) {
            copyChunk<kChunk>(bytes_ + written_ + k * kChunk, from + k * kChunk);
        }
        written_ += count;
    }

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
    uint32_t wideStop_;     // wide stores only while written_ is below this
    uint32_t farMatchSpan_;  // written_ - kMaxOffset below this: any offset is inside
    uint32_t written_ = 0;
    uint32_t savedEnd_ = 0;  // the ring holds the caller's bytes from written_ up to here
};

}  // namespace lumbra::quenza
