// Reading a Lumbra archive without trusting it.
//
// readArchive checks the whole file before a caller uses any field: the magic, the flag and
// kind bytes, that the length is 18 + data-area size + 48 x entry count, every record's
// zero fill and CRC flag, that every entry's data lies in the data area where the packer puts
// it and apart from every other entry's, the zero fill of the data area, each entry's CRC-16
// where its flag is set, and the closing CRC-16. Every problem becomes a fault naming the
// entry and the byte it concerns. Memory use is bounded by the file's size: the entry table
// is read only after the length check, and the data area is read in fixed-size chunks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reader/archive_entry.h"
#include "reader/archive_fault.h"
#include "reader/byte_buffer.h"
#include "reader/byte_source.h"

namespace lumbra::archive {

struct ArchiveHeader {
    uint8_t flag = 0;
    uint8_t kind = 0;
    uint32_t dataAreaSize = 0;
    uint32_t entryCount = 0;
};

struct ArchiveIndex {
    uint64_t fileSize = 0;
    ArchiveHeader header;
    // The length matches the header, so the entry table was found and read; otherwise there
    // are no entries and a fault says why.
    bool tableFound = false;
    std::vector<ArchiveEntry> entries;
    FaultLog faults;

    bool sound() const { return faults.empty(); }

    // Flag and kind bytes other than the packer's are faults, but the layout does not depend on
    // them: an archive whose only faults they are can still be read entry by entry.
    uint64_t foreignHeaderBytes() const;
    bool soundButForItsHeaderBytes() const {
        return tableFound && faults.total() == foreignHeaderBytes();
    }
};

// Called while the file is read: bytes read so far, bytes to read in all.
using ReadProgress = std::function<void(uint64_t done, uint64_t total)>;

// Throws ReadError when the source cannot be read; every fault of the archive itself is
// reported in the result instead.
ArchiveIndex readArchive(ByteSource& source, const ReadProgress& progress = {});

// The part of readArchive that reads the header and the entry table only: the magic, the flag
// and kind bytes, the length, the records and the entries' placement. The data area is not
// read, so no entry is checked against its CRC yet (a sound entry's data lies where it
// should). Throws ReadError as readArchive does.
ArchiveIndex readArchiveLayout(ByteSource& source);

// The rest of readArchive, on what readArchiveLayout read from the same source: the data area's
// zero fill, the entries' CRC-16 and the closing CRC-16. dataSums, when the source holds its
// bytes in memory, may give by entry index the CRC-16 started from 0 of every entry whose data
// is sound (computed beforehand, on several threads, say), so that those bytes are not summed
// again; the verdict is the same. Nothing is checked when the table was not found.
void checkArchiveBytes(ByteSource& source, ArchiveIndex& archive, const ReadProgress& progress = {},
                       std::span<const uint16_t> dataSums = {});

// The bytes a size read from the file takes in this build's memory; nullopt when it does not
// fit (a 32-bit build and a table of 4 GiB or more), which must not wrap into a smaller size.
template <typename Size = size_t>
constexpr std::optional<Size> sizeInMemory(uint64_t bytes) {
    if (bytes > std::numeric_limits<Size>::max()) return std::nullopt;
    return static_cast<Size>(bytes);
}

// Memory for an entry's bytes ran out: the fault of that entry, which a caller may report and
// go on from, not of the file.
class EntryMemoryError : public ReadError {
public:
    using ReadError::ReadError;
};

// The stored bytes of an entry whose data is sound (exactly storedSize bytes).
// Throws ReadError when they cannot be read, EntryMemoryError when there is no memory for them.
ByteBuffer readStoredBytes(ByteSource& source, const ArchiveEntry& entry);
// The same into bytes, whose memory is reused when it is large enough.
void readStoredBytes(ByteSource& source, const ArchiveEntry& entry, ByteBuffer& bytes);

// How faults and messages name an entry: its position counted from 1.
std::string entryNumber(uint32_t index);

}  // namespace lumbra::archive
