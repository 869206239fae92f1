// The layout of a Lumbra archive, shared by the manager's writer, lumbra's reader and the
// packing tool, so that they cannot drift apart.
//
// Little-endian throughout: a 16-byte header ("Lumbra", flag byte 0, kind byte 3, data-area
// size, entry count), the data area (each entry's stored bytes zero-filled to a multiple of
// 16), one 48-byte record per entry, and the CRC-16 of every byte before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/little_endian.h"

namespace lumbra::archive {

inline constexpr std::string_view kMagic = "Lumbra";
inline constexpr uint8_t kFlagByte = 0;
inline constexpr uint8_t kKindByte = 3;

inline constexpr uint64_t kHeaderSize = 16;
inline constexpr uint64_t kRecordSize = 48;
inline constexpr uint64_t kClosingCrcSize = 2;
inline constexpr uint64_t kDataAlignment = 16;
// The longest name and extension a record holds, in bytes of the archive code page.
inline constexpr size_t kNameSize = 21;
inline constexpr size_t kExtensionSize = 3;

// Where each header field sits, from the start of the file.
namespace header_field {
inline constexpr size_t kFlag = 6;
inline constexpr size_t kKind = 7;
inline constexpr size_t kDataAreaSize = 8;
inline constexpr size_t kEntryCount = 12;
}  // namespace header_field

// Where each record field sits, from the start of its record.
namespace record_field {
inline constexpr size_t kName = 0;
inline constexpr size_t kExtension = 21;
inline constexpr size_t kDataOffset = 24;
inline constexpr size_t kDecodedSize = 28;
inline constexpr size_t kStoredSize = 32;
inline constexpr size_t kEncodeType = 36;
inline constexpr size_t kCrcFlag = 37;
inline constexpr size_t kCrc = 38;
inline constexpr size_t kLastWriteLow = 40;
inline constexpr size_t kLastWriteHigh = 44;
}  // namespace record_field

// The length of an archive with this header, in 64 bits so that no header can wrap it.
constexpr uint64_t archiveLength(uint32_t dataAreaSize, uint32_t entryCount) {
    return kHeaderSize + dataAreaSize + kRecordSize * entryCount + kClosingCrcSize;
}

constexpr uint64_t paddedSize(uint64_t storedSize) {
    return (storedSize + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
}

inline uint16_t loadU16(std::span<const std::byte> bytes, size_t at) {
    return loadLittleEndian16(bytes.subspan(at, 2).data());
}

inline uint32_t loadU32(std::span<const std::byte> bytes, size_t at) {
    return loadLittleEndian32(bytes.subspan(at, 4).data());
}

}  // namespace lumbra::archive
