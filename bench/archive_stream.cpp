/*
 * Writes an archive front to back, holding only the entry table in memory. The constructor puts a
 * zeroed header at the front, each add() sends one entry's data and padding straight to the stream
 * and appends its record to table_, and finish() writes the table, the closing CRC and the real
 * header. dataAreaSize_ and dataCrc_ advance with each entry and have to match the bytes written.
 * Call finish() once, after the last add().
 */
#include "bench/archive_stream.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "common/archive_format.h"
#include "common/crc16.h"

namespace lumbra::bench {
namespace {

namespace field = archive::record_field;

// Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ArchiveStream::ArchiveStream(std::ostream& out) : out_(out) {
    const std::array<char, archive::kHeaderSize> placeholder{};
    out_.write(placeholder.data(), placeholder.size());
}

void ArchiveStream::add(const std::string& name, const std::string& extension, int encodeType,
                        uint32_t decodedSize, std::span<const uint8_t> stored) {
    // Checked before anything is written or counted, so a refused entry leaves the archive as it
    // was.
    if (name.size() > archive::kNameSize || extension.size() > archive::kExtensionSize) {
        throw std::invalid_argument("name too long: " + name);
    }
    std::array<uint8_t, archive::kRecordSize> record{};
    std::memcpy(record.data() + field::kName, name.data(), name.size());
    std::memcpy(record.data() + field::kExtension, extension.data(), extension.size());
    // Counted from the start of the data area, not of the file: the first entry gets 0.
    putU32(record.data() + field::kDataOffset, static_cast<uint32_t>(dataAreaSize_));
    putU32(record.data() + field::kDecodedSize, decodedSize);
    putU32(record.data() + field::kStoredSize, static_cast<uint32_t>(stored.size()));
    record[field::kEncodeType] = static_cast<uint8_t>(encodeType);
    record[field::kCrcFlag] = 1;
    const uint16_t crc = crc16(std::as_bytes(stored));
    record[field::kCrc] = static_cast<uint8_t>(crc);
    record[field::kCrc + 1] = static_cast<uint8_t>(crc >> 8);
    table_.insert(table_.end(), record.begin(), record.end());

    static constexpr std::array<char, archive::kDataAlignment> kZeros{};
    out_.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    const uint64_t fill = archive::paddedSize(stored.size()) - stored.size();
    out_.write(kZeros.data(), static_cast<std::streamsize>(fill));
    dataCrc_ = crc16Update(dataCrc_, std::as_bytes(stored));
    // The padding goes into the CRC and the size too, because finish() joins the data area as one
    // run, gaps included.
    dataCrc_ = crc16Update(dataCrc_, std::as_bytes(std::span(kZeros).first(fill)));
    dataAreaSize_ += stored.size() + fill;
    ++count_;
}

bool ArchiveStream::finish() {
    out_.write(reinterpret_cast<const char*>(table_.data()), static_cast<std::streamsize>(table_.size()));
    std::array<uint8_t, archive::kHeaderSize> header{};
    std::memcpy(header.data(), archive::kMagic.data(), archive::kMagic.size());
    header[archive::header_field::kFlag] = archive::kFlagByte;
    header[archive::header_field::kKind] = archive::kKindByte;
    putU32(header.data() + archive::header_field::kDataAreaSize, static_cast<uint32_t>(dataAreaSize_));
    putU32(header.data() + archive::header_field::kEntryCount, count_);
    // The closing CRC covers header, data area and table in file order; their sums are joined
    // so that no byte is read back.
    uint16_t fileCrc = crc16(std::as_bytes(std::span(header)));
    // Each joined part was summed from 0 and comes with its length in bytes; only the header's sum
    // begins as crc16() begins.
    fileCrc = crc16Concat(fileCrc, dataCrc_, dataAreaSize_);
    fileCrc = crc16Concat(fileCrc, crc16Update(0, std::as_bytes(std::span(table_))), table_.size());
    const std::array<char, archive::kClosingCrcSize> closing{static_cast<char>(fileCrc & 0xFF),
                                                            static_cast<char>(fileCrc >> 8)};
    out_.write(closing.data(), closing.size());
    // The stream must be seekable and the archive must begin at its position 0.
    out_.seekp(0);
    out_.write(reinterpret_cast<const char*>(header.data()), header.size());
    out_.flush();
    // Stream errors stick, so a write that failed in an earlier add() shows here as well.
    return static_cast<bool>(out_);
}

}  // namespace lumbra::bench
