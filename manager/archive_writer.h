// Writes one archive: header, data area, entry table and the closing CRC-16.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "manager/hash_slots.h"
#include "manager/packer.h"

namespace lumbra::manager {

struct ArchiveHeader {
    uint8_t flag;
    uint8_t kind;
    uint32_t dataAreaSize;
    uint32_t entryCount;
};

// Writes the archive so that path (8-bit, as platform::toNativePath forms it) holds it complete
// or is left as it was. The running CRC goes through hash slot 1, set to 0xFFFF once the file
// exists and summed on a second thread while the bytes are written (the slots' data is read by
// both); on success it holds the CRC written at the end. False when the file cannot be
// created, a slot has stored bytes but no data, or a write or the close fails.
bool writeArchive(std::string_view path, const ArchiveHeader& header,
                  std::span<const PackerSlot> slots, HashSlots& hashes);

}  // namespace lumbra::manager
