#include "manager/entry_record.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"

namespace lumbra::manager {
namespace {

constexpr size_t kExtensionOffset = 21;
constexpr size_t kDataOffsetOffset = 24;
constexpr size_t kDecodedSizeOffset = 28;
constexpr size_t kStoredSizeOffset = 32;
constexpr size_t kEncodeTypeOffset = 36;
constexpr size_t kCrcFlagOffset = 37;
constexpr size_t kCrcOffset = 38;
constexpr size_t kLastWriteLowOffset = 40;
constexpr size_t kLastWriteHighOffset = 44;

void putText(std::byte* at, std::string_view text, size_t field) {
    std::memset(at, 0, field);
    std::memcpy(at, text.data(), std::min(text.size(), field));
}

}  // namespace

void EntryRecord::assign(const EntryFields& f) {
    std::byte* r = bytes_.data();
    putText(r, f.name, kEntryNameSize);
    putText(r + kExtensionOffset, f.extension, kEntryExtensionSize);
    storeLittleEndian32(r + kDecodedSizeOffset, f.decodedSize);
    storeLittleEndian32(r + kStoredSizeOffset, f.storedSize);
    r[kEncodeTypeOffset] = std::byte{f.encodeType};
    r[kCrcFlagOffset] = std::byte{f.crcFlag};
    storeLittleEndian16(r + kCrcOffset, f.crc);
    storeLittleEndian32(r + kLastWriteLowOffset, f.lastWriteLow);
    storeLittleEndian32(r + kLastWriteHighOffset, f.lastWriteHigh);
}

void EntryRecord::setDataOffset(uint32_t offset) {
    storeLittleEndian32(bytes_.data() + kDataOffsetOffset, offset);
}

uint32_t EntryRecord::storedSize() const {
    return loadLittleEndian32(bytes_.data() + kStoredSizeOffset);
}

}  // namespace lumbra::manager
