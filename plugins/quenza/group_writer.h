// Appends items to Quenza data group by group, refusing any byte beyond the destination.
// The flag word of a group is written when the group is closed: after its 32nd item, or by
// finish() after the last item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {

class GroupWriter {
public:
    explicit GroupWriter(std::span<std::byte> destination)
        : out_(destination.data()), capacity_(destination.size()) {}

    // False, with nothing written, when the byte does not fit.
    bool putLiteral(std::byte value) {
        if (cursor_ >= capacity_) return false;
        out_[cursor_++] = value;
        countItem(false);
        return true;
    }

    // Length 2 to kMaxLength, offset 1 to kMaxOffset. False, with nothing written, when the
    // match does not fit.
    bool putMatch(uint32_t length, uint32_t offset) {
        const bool lengthByte = length > 14, twoLengthBytes = length > 255;
        const bool offsetByte = offset > 10;
        const uint32_t size = 1 + lengthByte + twoLengthBytes + offsetByte;
        if (cursor_ + size > capacity_) return false;
        std::byte* const at = out_ + cursor_;
        const uint32_t lengthCode = lengthByte ? 14u + twoLengthBytes : length - 1;
        const uint32_t offsetCode = offsetByte ? 10 + offset / 256 : offset - 1;
        at[0] = std::byte(lengthCode << 4 | offsetCode);
        if (lengthByte) {
            at[1] = std::byte(length & 0xFF);
            if (twoLengthBytes) at[2] = std::byte(length >> 8);
        }
        if (offsetByte) at[size - 1] = std::byte(offset & 0xFF);
        cursor_ += size;
        countItem(true);
        return true;
    }

    // Closes the open group, if it holds any item, and returns the number of bytes written.
    uint32_t finish() {
        if (itemFlag_ != kFirstItemFlag) closeGroup();
        return static_cast<uint32_t>(groupStart_);
    }

private:
    void countItem(bool isMatch) {
        if (isMatch) flags_ |= itemFlag_;
        itemFlag_ >>= 1;
        if (itemFlag_ == 0) closeGroup();
    }

    void closeGroup() {
        storeLittleEndian32(out_ + groupStart_, flags_);
        groupStart_ = cursor_;
        cursor_ = groupStart_ + kFlagWordSize;
        flags_ = 0;
        itemFlag_ = kFirstItemFlag;
    }

    std::byte* out_;
    uint64_t capacity_;
    uint64_t groupStart_ = 0;
    uint64_t cursor_ = kFlagWordSize;  // where the next item's first byte goes
    uint32_t flags_ = 0;
    uint32_t itemFlag_ = kFirstItemFlag;  // the next item's bit; 0 once the group is full
};

}  // namespace lumbra::quenza
