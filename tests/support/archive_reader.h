// An independent reader of Lumbra archives for the tests, written from the file format alone:
// it shares no code with the manager's writer, its CRC-16 included.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace lumbra::test {

struct ArchiveEntry {
    std::string name;  // the stored bytes up to the first zero
    std::string ext;
    uint32_t dataOffset = 0;
    uint32_t decodedSize = 0;
    uint32_t storedSize = 0;
    uint8_t encodeType = 0;
    uint8_t crcFlag = 0;
    uint16_t crc = 0;
    uint64_t lastWriteTime = 0;  // Windows file time
    Bytes stored;                // the entry's stored bytes, without the zero fill
};

struct Archive {
    uint8_t flag = 0;
    uint8_t kind = 0;
    uint32_t dataAreaSize = 0;
    std::vector<ArchiveEntry> entries;
    uint16_t closingCrc = 0;
};

// What is wrong with a file that claims to be an archive.
class ArchiveFormatError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads and checks everything: magic, flag 0 and kind 3, the exact file length, each entry's
// offset (the previous entries' stored sizes rounded up to 16), the zero fill, zero bytes after
// each name and extension, each entry's CRC (or 0 without its flag) and the closing CRC.
// Throws ArchiveFormatError at the first violation.
Archive readArchive(std::span<const uint8_t> file);

// CRC-16/MCRF4XX computed bit by bit.
uint16_t referenceCrc16(std::span<const uint8_t> data);

}  // namespace lumbra::test
