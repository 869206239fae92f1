/*
 * Loading goes in two stages over one ArchiveIndex: the header and entry table first, then a pass
 * over the file's bytes. Each layout step runs only once the previous one has shown its input to
 * exist, so a short file, a wrong length or a lack of memory for the table ends the work early
 * with a fault and no entries. Problems of the archive collect in the index's fault log, while
 * read failures leave as exceptions. Fetching an entry's stored bytes relies on the dataSound flag
 * these stages settle.
 */
#include "reader/archive_reader.h"

#include <algorithm>
#include <array>
#include <new>

#include "common/archive_format.h"
#include "reader/archive_scan.h"
#include "reader/entry_placement.h"
#include "reader/entry_records.h"

namespace lumbra::archive {
namespace {

constexpr uint64_t kSmallestArchive = kHeaderSize + kClosingCrcSize;

// Reports the first differing byte only. A file that ends inside the magic gets no fault here if
// its bytes agree so far; the size check in readArchiveLayout reports it.
void checkMagic(std::span<const std::byte> start, FaultLog& faults) {
    for (size_t i = 0; i < std::min(start.size(), kMagic.size()); ++i) {
        if (std::to_integer<char>(start[i]) != kMagic[i]) {
            faults.add(std::nullopt, i, "the file does not start with \"Lumbra\": not an archive, or a damaged one");
            return;
        }
    }
}

// Adds at most one fault per foreign byte and carries on; foreignHeaderBytes counts on exactly
// that number.
ArchiveHeader parseHeader(std::span<const std::byte, kHeaderSize> bytes, FaultLog& faults) {
    namespace f = header_field;
    const ArchiveHeader header{std::to_integer<uint8_t>(bytes[f::kFlag]),
                               std::to_integer<uint8_t>(bytes[f::kKind]),
                               loadU32(bytes, f::kDataAreaSize), loadU32(bytes, f::kEntryCount)};
    if (header.flag != kFlagByte) {
        faults.add(std::nullopt, f::kFlag,
                   "the flag byte is " + std::to_string(header.flag) + ", not 0");
    }
    if (header.kind != kKindByte) {
        faults.add(std::nullopt, f::kKind,
                   "the kind byte is " + std::to_string(header.kind) + ", not 3");
    }
    return header;
}

std::string lengthFault(const ArchiveHeader& header, uint64_t expected, uint64_t actual) {
    // Subtracts the smaller from the larger because the unsigned difference would wrap. With a
    // data area of 100 bytes and 2 entries, 214 bytes are expected, so a file of 200 gives "14
    // missing".
    const uint64_t difference = expected > actual ? expected - actual : actual - expected;
    return "the header's data-area size " + std::to_string(header.dataAreaSize) +
           " and entry count " + std::to_string(header.entryCount) + " make an archive of " +
           std::to_string(expected) + " bytes, but the file has " + std::to_string(actual) +
           " (" + std::to_string(difference) + (expected > actual ? " missing)" : " too many)");
}

}  // namespace

uint64_t ArchiveIndex::foreignHeaderBytes() const {
    return uint64_t{header.flag != kFlagByte} + uint64_t{header.kind != kKindByte};
}

// Widened before adding, since index 4294967295 would otherwise wrap to entry 0.
std::string entryNumber(uint32_t index) { return "entry " + std::to_string(uint64_t{index} + 1); }

ArchiveIndex readArchiveLayout(ByteSource& source) {
    ArchiveIndex archive;
    archive.fileSize = source.size();

    std::array<std::byte, kHeaderSize> headerBytes{};
    // Limited to the bytes the file has, so that a short or empty file becomes a fault below and
    // not a read past its end.
    const auto available = std::span(headerBytes).first(
        static_cast<size_t>(std::min<uint64_t>(kHeaderSize, archive.fileSize)));
    source.read(0, available);
    checkMagic(available, archive.faults);
    if (archive.fileSize < kSmallestArchive) {
        archive.faults.add(std::nullopt, archive.fileSize,
                           "the file ends after " + std::to_string(archive.fileSize) +
                               " bytes; even an archive without entries has 18");
        return archive;
    }

    archive.header = parseHeader(headerBytes, archive.faults);
    const uint64_t expected = archiveLength(archive.header.dataAreaSize, archive.header.entryCount);
    if (expected != archive.fileSize) {
        archive.faults.add(std::nullopt, header_field::kDataAreaSize,
                           lengthFault(archive.header, expected, archive.fileSize));
        return archive;
    }

    // The length check bounds the table by the file's size, but not by this build's memory.
    const uint64_t tableOffset = kHeaderSize + archive.header.dataAreaSize;
    const auto tableSize = sizeInMemory(kRecordSize * archive.header.entryCount);
    try {
        // A size that doesn't fit takes the same path as a failed allocation, so both end in one
        // fault.
        if (!tableSize) throw std::bad_alloc();
        std::vector<std::byte> table(*tableSize);
        source.read(tableOffset, table);
        archive.entries = parseEntryRecords(table, tableOffset, archive.faults);
    } catch (const std::bad_alloc&) {
        archive.entries = {};
        archive.faults.add(std::nullopt, header_field::kEntryCount,
                           "there is not enough memory for the table of " +
                               std::to_string(archive.header.entryCount) + " entries");
        return archive;
    }
    // Set before the placement check: misplaced entries add faults, but the byte scan still runs.
    archive.tableFound = true;
    checkEntryPlacement(archive.entries, archive.header.dataAreaSize, archive.faults);
    return archive;
}

void checkArchiveBytes(ByteSource& source, ArchiveIndex& archive, const ReadProgress& progress,
                       std::span<const uint16_t> dataSums) {
    // The scan subtracts the closing CRC's size from the file size, which would wrap for a file
    // shorter than that.
    if (!archive.tableFound) return;
    scanArchiveBytes(source, archive.header.dataAreaSize, archive.entries, archive.faults, progress,
                     dataSums);
}

ArchiveIndex readArchive(ByteSource& source, const ReadProgress& progress) {
    ArchiveIndex archive = readArchiveLayout(source);
    checkArchiveBytes(source, archive, progress);
    return archive;
}

ByteBuffer readStoredBytes(ByteSource& source, const ArchiveEntry& entry) {
    ByteBuffer bytes;
    readStoredBytes(source, entry, bytes);
    return bytes;
}

void readStoredBytes(ByteSource& source, const ArchiveEntry& entry, ByteBuffer& bytes) {
    // Checked before the resize, so a size from an unsound record never causes an allocation.
    if (!entry.dataSound) throw ReadError("the data of " + entryNumber(entry.index) + " is not sound");
    bytes.clear();  // a larger buffer then need not carry the old bytes over
    try {
        resizeInMemory(bytes, entry.storedSize);
    } catch (const std::bad_alloc&) {
        throw EntryMemoryError("there is not enough memory for the " +
                               std::to_string(entry.storedSize) + " stored bytes of " +
                               entryNumber(entry.index));
    }
    source.read(entry.dataFileOffset(), bytes);
}

}  // namespace lumbra::archive
