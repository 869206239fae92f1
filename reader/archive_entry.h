// One entry of an archive, as its 48-byte record describes it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/archive_format.h"

namespace lumbra::archive {

struct ArchiveEntry {
    uint32_t index = 0;
    uint64_t recordOffset = 0;  // file offset of its record

    // Bytes in the archive code page, up to the first zero byte.
    std::array<char, kNameSize> nameBytes{};
    uint8_t nameLength = 0;
    std::array<char, kExtensionSize> extensionBytes{};
    uint8_t extensionLength = 0;

    uint32_t dataOffset = 0;  // from the start of the data area
    uint32_t decodedSize = 0;
    uint32_t storedSize = 0;
    uint8_t encodeType = 0;
    uint8_t crcFlag = 0;
    uint16_t crc = 0;
    uint64_t lastWriteTime = 0;  // Windows file time: 100 ns units since 1601-01-01 UTC

    // Set by the reader: the stored bytes lie inside the data area, apart from every other
    // entry's, and match the recorded CRC where there is one. Only such data is decoded.
    bool dataSound = false;

    std::string_view name() const { return {nameBytes.data(), nameLength}; }
    std::string_view extension() const { return {extensionBytes.data(), extensionLength}; }
    uint64_t dataFileOffset() const { return kHeaderSize + dataOffset; }
    bool hasCrc() const { return crcFlag != 0; }
};

}  // namespace lumbra::archive
