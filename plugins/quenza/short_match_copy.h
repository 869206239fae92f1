// A match of 1 to 16 bytes at an offset of 1 or more, with the result of a byte-by-byte copy
// for its length, written with stores that may run up to 16 bytes past where it starts: the
// hot loop's most common item. Two ways: a portable one for every processor, and one that
// needs SSSE3, which the decoder takes where the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugins/quenza/byte_copy.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define LUMBRA_QUENZA_HAS_SHUFFLED_PATH 1
#endif

namespace lumbra::quenza {

// A period shorter than 8 bytes, out of the hot loop's way: rare, and exact.
[[gnu::noinline]] inline void copyShortPeriod(std::byte* at, size_t offset, size_t length) {
    copyMatch(at, static_cast<uint32_t>(offset), static_cast<uint32_t>(length));
}

// Two chunks of 8, the second loaded after the first is stored, repeat earlier output
// correctly for any offset of 8 or more.
inline void copyShortMatchPortable(std::byte* at, size_t offset, size_t length) {
    if (offset >= 8) [[likely]] {
        copyChunk<8>(at, at - offset);
        copyChunk<8>(at + 8, at + 8 - offset);
    } else {
        copyShortPeriod(at, offset, length);
    }
}

#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH

// For each offset below 16, the byte of the 16 loaded from at - offset that each output byte
// repeats: k mod offset. From 16 on, every byte is its own.
struct PeriodShuffles {
    alignas(16) uint8_t of[17][16];
    constexpr PeriodShuffles() : of{} {
        for (uint32_t offset = 1; offset <= 16; ++offset) {
            for (uint32_t k = 0; k < 16; ++k) of[offset][k] = static_cast<uint8_t>(k % offset);
        }
    }
};
inline constexpr PeriodShuffles kPeriodShuffles{};

// One load, one shuffle and one store for every offset: no branch on the period.
[[gnu::target("ssse3")]] inline void copyShortMatchShuffled(std::byte* at, size_t offset) {
    const __m128i earlier = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - offset));
    const __m128i pattern = _mm_load_si128(
        reinterpret_cast<const __m128i*>(kPeriodShuffles.of[offset < 16 ? offset : 16]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_shuffle_epi8(earlier, pattern));
}

#endif

}  // namespace lumbra::quenza
