// CRC-16 by carry-less multiplication, for x86 and x86-64 processors that have PCLMULQDQ.
//
// The CRC of a message depends only on the message's polynomial modulo P(x) = x^16 + x^12 +
// x^5 + 1 (and its length, which folding keeps). So a 16-byte block X followed by more data
// can be replaced by the block X * x^N mod P placed N bits further on, and added in there:
// each step costs two 64 x 16-bit carry-less products, whatever N is. Four blocks are folded
// side by side, 64 bytes apart, so that the products' latencies overlap; the four are then
// folded into one, and that last block and the bytes left after it go through the table,
// whose register starts at 0 since the start value has been added into the first block.
//
// The CRC is reflected: the first bit of the message (bit 0 of its first byte) is the highest
// power of x. A 16-byte block loaded little-endian therefore holds the power 127 - i in bit i,
// and its first 8 bytes hold the higher half. A carry-less product of two reflected values comes
// out one place short of reflected, which the constants make up by holding x^(N + 63) and
// x^(N - 1) instead of x^(N + 64) and x^N.
#include "common/crc16.h"

#if defined(__x86_64__) || defined(__i386__)
#define LUMBRA_CRC16_FOLDING 1
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <array>

namespace lumbra {

#if LUMBRA_CRC16_FOLDING
namespace {

// x^power mod P as 16 bits, bit k the coefficient of x^k.
constexpr uint16_t powerOfXModP(unsigned power) {
    uint32_t value = 1;
    for (unsigned i = 0; i < power; ++i) {
        value <<= 1;
        if (value & 0x10000) value ^= 0x11021;
    }
    return static_cast<uint16_t>(value);
}

// The coefficient of x^k at bit 63 - k: the reflected form that the products need.
constexpr uint64_t reflected64(uint16_t polynomial) {
    uint64_t out = 0;
    for (unsigned k = 0; k < 16; ++k) {
        if ((polynomial >> k) & 1) out |= uint64_t{1} << (63 - k);
    }
    return out;
}

// Moving a block N bits on: its first 8 bytes are multiplied by the low half, its last 8 by
// the high half.
constexpr std::array<uint64_t, 2> foldConstants(unsigned bits) {
    return {reflected64(powerOfXModP(bits + 63)), reflected64(powerOfXModP(bits - 1))};
}

constexpr auto kOneBlock = foldConstants(128);
constexpr auto kFourBlocks = foldConstants(512);

constexpr size_t kBlock = 16;
constexpr size_t kLanes = 4;

#define LUMBRA_FOLDING_TARGET __attribute__((target("pclmul,sse2")))

LUMBRA_FOLDING_TARGET inline __m128i constantsOf(const std::array<uint64_t, 2>& constants) {
    return _mm_set_epi64x(static_cast<long long>(constants[1]),
                          static_cast<long long>(constants[0]));
}

LUMBRA_FOLDING_TARGET inline __m128i load(const std::byte* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// block * x^N + next, with the constants of N.
LUMBRA_FOLDING_TARGET inline __m128i fold(__m128i block, __m128i constants, __m128i next) {
    const __m128i first = _mm_clmulepi64_si128(block, constants, 0x00);
    const __m128i second = _mm_clmulepi64_si128(block, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(first, second), next);
}

// At least kLanes blocks of data.
LUMBRA_FOLDING_TARGET uint16_t foldedUpdate(uint16_t crc, const std::byte* p, size_t size) {
    __m128i lanes[kLanes];
    for (size_t i = 0; i < kLanes; ++i) lanes[i] = load(p + i * kBlock);
    // The register's value is what the table method would XOR into the first two bytes.
    lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(crc));
    p += kLanes * kBlock;
    size -= kLanes * kBlock;

    const __m128i byFour = constantsOf(kFourBlocks);
    for (; size >= kLanes * kBlock; p += kLanes * kBlock, size -= kLanes * kBlock) {
        for (size_t i = 0; i < kLanes; ++i) lanes[i] = fold(lanes[i], byFour, load(p + i * kBlock));
    }
    const __m128i byOne = constantsOf(kOneBlock);
    __m128i folded = lanes[0];
    for (size_t i = 1; i < kLanes; ++i) folded = fold(folded, byOne, lanes[i]);
    for (; size >= kBlock; p += kBlock, size -= kBlock) folded = fold(folded, byOne, load(p));

    alignas(16) std::byte last[kBlock];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), folded);
    return crc16UpdateSliced(crc16UpdateSliced(0, last), {p, size});
}

bool processorCanFold() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_PCLMUL) != 0 && (edx & bit_SSE2) != 0;
}

}  // namespace

bool crc16FoldingAvailable() {
    static const bool available = processorCanFold();
    return available;
}

uint16_t crc16UpdateFolded(uint16_t crc, std::span<const std::byte> data) {
    if (data.size() < kLanes * kBlock) return crc16UpdateSliced(crc, data);
    return foldedUpdate(crc, data.data(), data.size());
}

#else

bool crc16FoldingAvailable() { return false; }

uint16_t crc16UpdateFolded(uint16_t crc, std::span<const std::byte> data) {
    return crc16UpdateSliced(crc, data);
}

#endif

}  // namespace lumbra
