// Writes an archive entry by entry to a stream, so that a benchmark can make one far larger
// than memory. The tests pack through the manager; this writer exists for sizes they never use.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace lumbra::bench {

class ArchiveStream {
public:
    // Leaves room for the header, which finish() writes once the sizes are known.
    explicit ArchiveStream(std::ostream& out);

    // One entry with its CRC-16; name and extension are stored as given (ASCII here).
    void add(const std::string& name, const std::string& extension, int encodeType,
             uint32_t decodedSize, std::span<const uint8_t> stored);
    // The table, the header and the closing CRC-16; false when a write failed.
    bool finish();

private:
    std::ostream& out_;
    std::vector<uint8_t> table_;
    uint64_t dataAreaSize_ = 0;
    uint16_t dataCrc_ = 0;  // of the data area, from 0, joined to the header's at the end
    uint32_t count_ = 0;
};

}  // namespace lumbra::bench
