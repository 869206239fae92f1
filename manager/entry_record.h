// One 48-byte entry record of the archive's table, held exactly as it is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/archive_format.h"

namespace lumbra::manager {

struct EntryFields {
    std::string_view name;       // cut to 21 bytes
    std::string_view extension;  // cut to 3 bytes
    uint32_t decodedSize;
    uint32_t storedSize;
    uint8_t encodeType;
    uint8_t crcFlag;
    uint16_t crc;
    uint32_t lastWriteLow;
    uint32_t lastWriteHigh;
};

class EntryRecord {
public:
    // Overwrites every field but the data offset.
    void assign(const EntryFields& fields);

    void setDataOffset(uint32_t offset);
    uint32_t storedSize() const;

    const std::array<std::byte, archive::kRecordSize>& bytes() const { return bytes_; }

private:
    std::array<std::byte, archive::kRecordSize> bytes_{};
};

}  // namespace lumbra::manager
