/*
 * Cuts the table into fixed-size records and turns each into an entry, in table order. Faults are
 * logged with their file offset but drop nothing: a record with a bad text field or CRC flag still
 * yields an entry, holding the values as recorded. Whether the data offsets and sizes make sense
 * is not judged here.
 */
#include "reader/entry_records.h"

#include <cstdio>
#include <string>

#include "common/archive_format.h"

namespace lumbra::archive {
namespace {

std::string hexByte(std::byte value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", std::to_integer<unsigned>(value));
    return text;
}

// Copies a zero-filled text field and reports the first non-zero byte after its end.
template <size_t Size>
uint8_t readTextField(std::span<const std::byte> field, std::array<char, Size>& out,
                      const char* what, uint32_t index, uint64_t fieldOffset, FaultLog& faults) {
    // A text that fills the whole field has no zero after it, so the length stops at Size. The
    // length is returned in one byte, so Size must not exceed 255.
    size_t length = 0;
    while (length < Size && field[length] != std::byte{0}) {
        out[length] = static_cast<char>(field[length]);
        ++length;
    }
    // For a five-byte field holding 'a', 'b', 0, 0, 'x' the length is 2 and the fault lies at
    // fieldOffset + 4. One fault per field is enough, hence the break.
    for (size_t i = length; i < Size; ++i) {
        if (field[i] != std::byte{0}) {
            faults.add(index, fieldOffset + i,
                       std::string(what) + " is followed by " + hexByte(field[i]) +
                           " where its zero fill belongs");
            break;
        }
    }
    return static_cast<uint8_t>(length);
}

ArchiveEntry parseRecord(std::span<const std::byte> record, uint32_t index, uint64_t offset,
                         FaultLog& faults) {
    namespace f = record_field;
    ArchiveEntry entry;
    entry.index = index;
    entry.recordOffset = offset;
    entry.nameLength = readTextField(record.subspan(f::kName, kNameSize), entry.nameBytes,
                                     "the name", index, offset + f::kName, faults);
    entry.extensionLength =
        readTextField(record.subspan(f::kExtension, kExtensionSize), entry.extensionBytes,
                      "the extension", index, offset + f::kExtension, faults);
    entry.dataOffset = loadU32(record, f::kDataOffset);
    entry.decodedSize = loadU32(record, f::kDecodedSize);
    entry.storedSize = loadU32(record, f::kStoredSize);
    entry.encodeType = std::to_integer<uint8_t>(record[f::kEncodeType]);
    entry.crcFlag = std::to_integer<uint8_t>(record[f::kCrcFlag]);
    entry.crc = loadU16(record, f::kCrc);
    // The time is stored as two 32-bit halves; the high one is widened before the shift, so high 1
    // and low 2 give 0x100000002.
    entry.lastWriteTime =
        uint64_t{loadU32(record, f::kLastWriteHigh)} << 32 | loadU32(record, f::kLastWriteLow);

    // A flag of 1 with a CRC of 0 passes, because 0 is a possible CRC value.
    if (entry.crcFlag > 1) {
        faults.add(index, offset + f::kCrcFlag,
                   "CRC flag is " + std::to_string(entry.crcFlag) + ", not 0 or 1");
    } else if (entry.crcFlag == 0 && entry.crc != 0) {
        faults.add(index, offset + f::kCrc, "a CRC is recorded although the CRC flag is 0");
    }
    return entry;
}

}  // namespace

std::vector<ArchiveEntry> parseEntryRecords(std::span<const std::byte> table,
                                            uint64_t tableOffset, FaultLog& faults) {
    std::vector<ArchiveEntry> entries;
    // The division rounds down, so bytes after the last whole record are ignored, and an empty
    // table gives no entries.
    const size_t count = table.size() / kRecordSize;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The index is the record's position in the table, which later checks use to address their
        // per-entry lists.
        entries.push_back(parseRecord(table.subspan(i * kRecordSize, kRecordSize),
                                      static_cast<uint32_t>(i), tableOffset + i * kRecordSize,
                                      faults));
    }
    return entries;
}

}  // namespace lumbra::archive
