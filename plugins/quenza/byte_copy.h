// Exact copies for the decoder: every byte of the target range is written and none beyond it,
// so that bytes the data leaves alone (a match of offset 0) keep what the caller put there.
// Wide loads and stores, overlapping each other where a length is not a multiple of the width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumbra::quenza {

template <size_t Width>
inline void copyChunk(std::byte* to, const std::byte* from) {
    std::byte chunk[Width];
    std::memcpy(chunk, from, Width);
    std::memcpy(to, chunk, Width);
}

// Two chunks, from both ends, cover any count from Width to 2 * Width; both are loaded before
// either is stored.
template <size_t Width>
inline void copyTwoChunks(std::byte* to, const std::byte* from, uint32_t count) {
    std::byte head[Width], tail[Width];
    std::memcpy(head, from, Width);
    std::memcpy(tail, from + count - Width, Width);
    std::memcpy(to, head, Width);
    std::memcpy(to + count - Width, tail, Width);
}

// count bytes between ranges that do not overlap.
inline void copyDisjoint(std::byte* to, const std::byte* from, uint32_t count) {
    if (count >= 16) {
        if (count <= 32) return copyTwoChunks<16>(to, from, count);
        uint32_t done = 0;
        for (; done + 16 <= count; done += 16) copyChunk<16>(to + done, from + done);
        copyChunk<16>(to + count - 16, from + count - 16);
    } else if (count >= 8) {
        copyTwoChunks<8>(to, from, count);
    } else if (count >= 4) {
        copyTwoChunks<4>(to, from, count);
    } else if (count > 0) {
        // 1 to 3 bytes: first, middle and last cover them all.
        const std::byte first = from[0], middle = from[count / 2], last = from[count - 1];
        to[0] = first;
        to[count / 2] = middle;
        to[count - 1] = last;
    }
}

// to[k] = to[k - distance] for k from 0 to count - 1, in chunks of Width bytes, for distance
// at least Width (each chunk then reads only bytes already final) and count at least Width.
template <size_t Width>
inline void copyForward(std::byte* to, uint32_t distance, uint32_t count) {
    const std::byte* from = to - distance;
    uint32_t done = 0;
    for (; done + Width <= count; done += Width) copyChunk<Width>(to + done, from + done);
    if (done < count) copyChunk<Width>(to + count - Width, from + count - Width);
}

// Appends length bytes at `at`, each the byte offset places before it, with the result of a
// byte-by-byte forward copy: a match longer than its offset repeats its last offset bytes, and
// offset 0 leaves the bytes where they are.
inline void copyMatch(std::byte* at, uint32_t offset, uint32_t length) {
    if (offset == 0) return;
    if (offset >= length) return copyDisjoint(at, at - offset, length);
    if (offset >= 16) return copyForward<16>(at, offset, length);
    if (offset >= 8) return copyForward<8>(at, offset, length);
    if (offset == 1) {
        std::memset(at, static_cast<int>(at[-1]), length);
        return;
    }
    // A period of 2 to 7 bytes: lay down one multiple of it that is at least 8 bytes long byte
    // by byte, then repeat that in chunks.
    const uint32_t period = (8 + offset - 1) / offset * offset;
    const uint32_t first = length < period ? length : period;
    const std::byte* from = at - offset;
    for (uint32_t k = 0; k < first; ++k) at[k] = from[k];
    if (length - first >= 8) {
        copyForward<8>(at + first, period, length - first);
    } else {
        for (uint32_t k = first; k < length; ++k) at[k] = at[k - period];
    }
}

}  // namespace lumbra::quenza
