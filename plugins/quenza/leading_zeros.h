// Leading zero bits of a 64-bit word that is never 0, the literal run of the decoder's hot loop.
//
// Without LZCNT, x86 compilers scan with BSR, which leaves its destination as it was when the
// source is 0, so the processor waits for whatever that register held before: in the hot loop
// often a value loaded a few instructions earlier, which puts a load on the chain of flag words
// and costs a quarter of the decoder's speed. Tying the destination to the word itself removes
// that wait.
#pragma once

#include <bit>
#include <cstdint>

namespace lumbra::quenza {

inline uint32_t leadingZerosOfNonZero(uint64_t word) {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    uint64_t highestSetBit;
    __asm__("bsrq %1, %0" : "=r"(highestSetBit) : "r"(word), "0"(word));
    return static_cast<uint32_t>(highestSetBit ^ 63);
#else
    return static_cast<uint32_t>(std::countl_zero(word));
#endif
}

}  // namespace lumbra::quenza
