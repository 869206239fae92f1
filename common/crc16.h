// CRC-16/MCRF4XX (poly 0x1021 reflected as 0x8408, init 0xFFFF, no final XOR).
//
// crc16Update is the fast path: carry-less multiplication folding where the processor has it,
// slicing by eight elsewhere and for short pieces. crc16UpdateBytewise is the plain one-table
// reference that the tests and the benchmark compare the others against. All of them continue
// from any running value, so data may be fed in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumbra {

inline constexpr uint16_t kCrc16Initial = 0xFFFF;

uint16_t crc16Update(uint16_t crc, std::span<const std::byte> data);
uint16_t crc16UpdateBytewise(uint16_t crc, std::span<const std::byte> data);

// The two ways that crc16Update chooses between, callable one by one so that each can be
// compared with the reference. crc16UpdateFolded needs crc16FoldingAvailable(): a processor
// with carry-less multiplication (PCLMULQDQ), found out once at run time.
uint16_t crc16UpdateSliced(uint16_t crc, std::span<const std::byte> data);
bool crc16FoldingAvailable();
uint16_t crc16UpdateFolded(uint16_t crc, std::span<const std::byte> data);

// The CRC of A followed by B, from crcOfA (any running value) and the CRC of B alone started
// from 0, without touching B's bytes again: the CRC is linear, so A's part only has to be moved
// past B's length, which takes a few table steps per bit of that length. This lets one pass
// over the bytes give the CRC of every entry and of the whole file at once.
uint16_t crc16Concat(uint16_t crcOfA, uint16_t crcOfBFromZero, uint64_t lengthOfB);

// Entry i of the classic bytewise table.
uint16_t crc16TableEntry(uint8_t index);

inline uint16_t crc16(std::span<const std::byte> data) {
    return crc16Update(kCrc16Initial, data);
}

}  // namespace lumbra
