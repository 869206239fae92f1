/*
 * Builds encoded data in one growing buffer. Literals and matches both pass through startItem,
 * which settles the item's flag before its own bytes are appended, and both return the stream so
 * that calls chain. Whether an offset stays within the output so far is not checked, so data that
 * reaches too far back can be built too.
 */
#include "tests/quenza/quenza_stream.h"

#include <stdexcept>

namespace lumbra::test {

void QuenzaStream::startItem(bool isMatch) {
    if (itemsInGroup_ == 32) {
        flagWordAt_ = data_.size();
        data_.insert(data_.end(), 4, 0);
        itemsInGroup_ = 0;
    }
    if (isMatch) {
        // Flags fill a little-endian word from the top bit down: item 0 is 0x80 in the fourth
        // byte. Literals keep the zero.
        const uint32_t bit = 31 - itemsInGroup_;
        data_[flagWordAt_ + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }
    ++itemsInGroup_;
}

QuenzaStream& QuenzaStream::literals(const Bytes& bytes) {
    for (uint8_t byte : bytes) {
        startItem(false);
        data_.push_back(byte);
    }
    decodedLength_ += bytes.size();
    return *this;
}

QuenzaStream& QuenzaStream::match(uint32_t length, uint32_t offset, LengthForm lengthForm,
                                  OffsetForm offsetForm) {
    if (lengthForm == LengthForm::shortest) {
        lengthForm = length >= 1 && length <= 14 ? LengthForm::shortest
                     : length <= 255             ? LengthForm::oneByte
                                                 : LengthForm::twoBytes;
    }
    if (offsetForm == OffsetForm::shortest && (offset == 0 || offset > 10)) {
        offsetForm = OffsetForm::offsetByte;
    }
    // Checked before startItem, so a throw leaves the stream unchanged.
    if (length > 65535 || offset > 1535 || (lengthForm == LengthForm::oneByte && length > 255) ||
        (lengthForm == LengthForm::shortest && (length < 1 || length > 14))) {
        throw std::invalid_argument("no token holds this match");
    }
    const uint32_t lengthCode = lengthForm == LengthForm::shortest ? length - 1
                                : lengthForm == LengthForm::oneByte ? 14
                                                                     : 15;
    // Offset 700 gives code 10 + 2 = 12 and low byte 188. The limit 1535 gives 15, the last code
    // that fits four bits.
    const uint32_t offsetCode = offsetForm == OffsetForm::offsetByte ? 10 + offset / 256
                                                                     : offset - 1;
    startItem(true);
    data_.push_back(static_cast<uint8_t>(lengthCode << 4 | offsetCode));
    // Length bytes come before the offset byte, low byte first: length 300 at offset 700 is FC 2C
    // 01 BC.
    if (lengthCode >= 14) data_.push_back(static_cast<uint8_t>(length));
    if (lengthCode == 15) data_.push_back(static_cast<uint8_t>(length >> 8));
    if (offsetCode >= 10) data_.push_back(static_cast<uint8_t>(offset));
    decodedLength_ += length;
    return *this;
}

}  // namespace lumbra::test
