// Archives for the tests, written by the manager's packer (the LBP_ functions).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace lumbra::test {

struct PackedEntry {
    std::string name;       // bytes in the archive code page
    std::string extension;
    Bytes stored;
    uint32_t decodedSize = 0;
    int32_t encodeType = 0;
    int32_t crcFlag = 1;
    std::optional<uint16_t> crc;  // default: the CRC-16 of stored when crcFlag is set, else 0
    uint64_t lastWriteTime = 0;
};

// Entries as the packing tool makes them from plain contents.
PackedEntry storeEntry(std::string name, std::string extension, Bytes contents,
                       uint64_t lastWriteTime = 0);
PackedEntry notEntry(std::string name, std::string extension, const Bytes& contents,
                     uint64_t lastWriteTime = 0);

// Writes the archive to path through the packer and returns its bytes.
Bytes packArchive(const std::filesystem::path& path, const std::vector<PackedEntry>& entries);

// Recomputes the closing CRC-16 after a test changed other bytes, so that only the change
// itself is at fault.
void reseal(Bytes& archive);

// Little-endian stores into an archive's bytes.
void storeU32(Bytes& bytes, size_t at, uint32_t value);

}  // namespace lumbra::test
