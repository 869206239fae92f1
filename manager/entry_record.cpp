#include "manager/entry_record.h"

#include <algorithm>
#include <cstring>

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

void putLittleEndian(std::byte* at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) at[i] = static_cast<std::byte>(value >> (8 * i));
}

uint32_t getLittleEndian32(const std::byte* at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= std::to_integer<uint32_t>(at[i]) << (8 * i);
    return value;
}

void putText(std::byte* at, std::string_view text, size_t field) {
    std::memset(at, 0, field);
    std::memcpy(at, text.data(), std::min(text.size(), field));
}

}  // namespace

void EntryRecord::assign(const EntryFields& f) {
    std::byte* r = bytes_.data();
    putText(r, f.name, kEntryNameSize);
    putText(r + kExtensionOffset, f.extension, kEntryExtensionSize);
    putLittleEndian(r + kDecodedSizeOffset, f.decodedSize, 4);
    putLittleEndian(r + kStoredSizeOffset, f.storedSize, 4);
    r[kEncodeTypeOffset] = std::byte{f.encodeType};
    r[kCrcFlagOffset] = std::byte{f.crcFlag};
    putLittleEndian(r + kCrcOffset, f.crc, 2);
    putLittleEndian(r + kLastWriteLowOffset, f.lastWriteLow, 4);
    putLittleEndian(r + kLastWriteHighOffset, f.lastWriteHigh, 4);
}

void EntryRecord::setDataOffset(uint32_t offset) {
    putLittleEndian(bytes_.data() + kDataOffsetOffset, offset, 4);
}

uint32_t EntryRecord::storedSize() const {
    return getLittleEndian32(bytes_.data() + kStoredSizeOffset);
}

}  // namespace lumbra::manager
