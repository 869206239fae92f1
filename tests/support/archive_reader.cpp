/*
 * Parses an archive held in memory and throws at the first departure from the format. The header
 * comes first, since the file length derived from it proves that the data area and the table lie
 * within the file; the closing CRC follows, then the records in order. A running offset ties the
 * records together: each entry must start where the previous one's padded data ended, and the last
 * must end with the data area.
 */
#include "tests/support/archive_reader.h"

#include <algorithm>
#include <cstring>

namespace lumbra::test {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordSize = 48;
constexpr size_t kCrcSize = 2;

// The caller guarantees four readable bytes. The casts come before the shifts because a plain byte
// is promoted to int, where a top byte of 0x80 or more would be shifted into the sign bit.
uint32_t readU32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void require(bool condition, const std::string& what) {
    if (!condition) throw ArchiveFormatError(what);
}

// A zero-filled text field: the bytes before the first zero, with only zeros after it.
std::string readTextField(std::span<const uint8_t> field, const std::string& what) {
    // A field with no zero at all is accepted: end is then the field's end, the check below has
    // nothing to look at, and all 21 or 3 bytes become the text.
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    require(std::all_of(end, field.end(), [](uint8_t b) { return b == 0; }),
            what + " has bytes after its terminator");
    return std::string(field.begin(), end);
}

}  // namespace

// Works from the low bit up, with 0x8408 being the polynomial 0x1021 bit-reversed. Empty input
// returns the start value 0xFFFF, which is therefore the CRC expected of an empty entry whose flag
// is 1.
uint16_t referenceCrc16(std::span<const uint8_t> data) {
    uint16_t crc = 0xFFFF;
    for (const uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

Archive readArchive(std::span<const uint8_t> file) {
    // Must come before any field is read; the smallest possible archive is 18 bytes.
    require(file.size() >= kHeaderSize + kCrcSize, "file shorter than a header and a CRC");
    require(std::memcmp(file.data(), "Lumbra", 6) == 0, "bad magic");
    Archive archive;
    archive.flag = file[6];
    archive.kind = file[7];
    require(archive.flag == 0, "flag byte is not 0");
    require(archive.kind == 3, "kind byte is not 3");
    archive.dataAreaSize = readU32(file, 8);
    const uint32_t count = readU32(file, 12);
    // Calculated in 64 bits so that a huge count or size cannot wrap round to the real length.
    // Five entries and 80 data bytes give 16 + 80 + 240 + 2 = 338.
    const uint64_t expectedSize =
        kHeaderSize + uint64_t{archive.dataAreaSize} + kRecordSize * uint64_t{count} + kCrcSize;
    require(file.size() == expectedSize, "file length " + std::to_string(file.size()) +
                                             " does not match its header (" +
                                             std::to_string(expectedSize) + ")");
    const size_t crcAt = file.size() - kCrcSize;
    archive.closingCrc = static_cast<uint16_t>(file[crcAt] | file[crcAt + 1] << 8);
    require(archive.closingCrc == referenceCrc16(file.first(crcAt)), "closing CRC mismatch");

    const auto dataArea = file.subspan(kHeaderSize, archive.dataAreaSize);
    const size_t tableAt = kHeaderSize + archive.dataAreaSize;
    uint64_t nextOffset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string which = "entry " + std::to_string(i);
        const auto record = file.subspan(tableAt + kRecordSize * i, kRecordSize);
        ArchiveEntry entry;
        entry.name = readTextField(record.subspan(0, 21), which + " name");
        entry.ext = readTextField(record.subspan(21, 3), which + " extension");
        entry.dataOffset = readU32(record, 24);
        entry.decodedSize = readU32(record, 28);
        entry.storedSize = readU32(record, 32);
        entry.encodeType = record[36];
        entry.crcFlag = record[37];
        entry.crc = static_cast<uint16_t>(record[38] | record[39] << 8);
        // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
        entry.lastWriteTime = readU32(record, 40) | uint64_t{readU32(record, 44)} << 32;

        require(entry.dataOffset == nextOffset, which + " data offset is not the packed one");
        // Rounds up to a multiple of 16: 17 becomes 32, 16 stays 16 and 0 stays 0. The 64-bit sum
        // cannot wrap for sizes near the 32-bit limit.
        const uint64_t padded = (uint64_t{entry.storedSize} + 15) / 16 * 16;
        // Has to precede the subspans below, which do no range check of their own.
        require(nextOffset + padded <= archive.dataAreaSize, which + " runs past the data area");
        const auto stored = dataArea.subspan(entry.dataOffset, entry.storedSize);
        const auto fill = dataArea.subspan(entry.dataOffset + entry.storedSize,
                                           static_cast<size_t>(padded - entry.storedSize));
        require(std::all_of(fill.begin(), fill.end(), [](uint8_t b) { return b == 0; }),
                which + " zero fill holds other bytes");
        entry.stored.assign(stored.begin(), stored.end());
        require(entry.crcFlag == 0 || entry.crcFlag == 1, which + " CRC flag is neither 0 nor 1");
        // The CRC is taken over the bytes as stored, before any decoding; without the flag the
        // field must be 0.
        require(entry.crc == (entry.crcFlag == 1 ? referenceCrc16(stored) : 0), which + " CRC mismatch");
        nextOffset += padded;
        archive.entries.push_back(std::move(entry));
    }
    // Catches surplus bytes after the last entry, and a data area in an archive without entries.
    require(nextOffset == archive.dataAreaSize, "data area size is not the sum of the entries");
    return archive;
}

}  // namespace lumbra::test
