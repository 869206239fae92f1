/*
 * Encodes entry fields straight into the record's on-disk bytes, little-endian at fixed offsets,
 * so the writer can emit them unchanged. The stored size is read back from those same bytes, which
 * keeps layout and output in agreement.
 */
#include "manager/entry_record.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"

namespace lumbra::manager {
namespace {

namespace field = archive::record_field;

void putText(std::byte* at, std::string_view text, size_t field) {
    // Clearing first removes the tail of a longer earlier text. Text that fills the field leaves
    // no terminating zero.
    std::memset(at, 0, field);
    std::memcpy(at, text.data(), std::min(text.size(), field));
}

}  // namespace

void EntryRecord::assign(const EntryFields& f) {
    std::byte* r = bytes_.data();
    putText(r + field::kName, f.name, archive::kNameSize);
    putText(r + field::kExtension, f.extension, archive::kExtensionSize);
    storeLittleEndian32(r + field::kDecodedSize, f.decodedSize);
    storeLittleEndian32(r + field::kStoredSize, f.storedSize);
    r[field::kEncodeType] = std::byte{f.encodeType};
    r[field::kCrcFlag] = std::byte{f.crcFlag};
    storeLittleEndian16(r + field::kCrc, f.crc);
    storeLittleEndian32(r + field::kLastWriteLow, f.lastWriteLow);
    storeLittleEndian32(r + field::kLastWriteHigh, f.lastWriteHigh);
}

void EntryRecord::setDataOffset(uint32_t offset) {
    storeLittleEndian32(bytes_.data() + field::kDataOffset, offset);
}

uint32_t EntryRecord::storedSize() const {
    return loadLittleEndian32(bytes_.data() + field::kStoredSize);
}

}  // namespace lumbra::manager
