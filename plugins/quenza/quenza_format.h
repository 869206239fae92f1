// The Quenza data format: groups of a 32-bit little-endian flag word and up to 32 items, each
// item a literal byte (flag bit 0) or a match (flag bit 1) that copies earlier output.
//
// A match is a token byte, then 0, 1 or 2 length bytes, then 0 or 1 offset byte:
//   high nibble 0-13: length = nibble + 1;  14: one length byte;  15: two, low byte first.
//   low nibble 0-9:   offset = nibble + 1;  10-15: offset = (nibble - 10) * 256 + offset byte.
// Bit 31 of the flag word belongs to a group's first item, bit 0 to its 32nd.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/little_endian.h"

namespace lumbra::quenza {

inline constexpr uint32_t kMaxOffset = 1535;
inline constexpr uint32_t kMaxLength = 65535;
inline constexpr uint32_t kMinMatchLength = 2;  // shorter matches are written as literals
inline constexpr uint32_t kItemsPerGroup = 32;
inline constexpr uint32_t kFlagWordSize = 4;
inline constexpr uint32_t kFirstItemFlag = 0x80000000u;

// The capacity a caller needs for any source of sourceLength bytes: 36 bytes per 32 started.
inline constexpr uint64_t kBoundBytesPerGroup = kFlagWordSize + kItemsPerGroup;

// How often, in bytes, the encoder and the decoder report progress at most.
inline constexpr uint32_t kProgressInterval = 8192;

}  // namespace lumbra::quenza
