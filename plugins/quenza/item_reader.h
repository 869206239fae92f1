// Walks Quenza data item by item, checking every byte it reads against the end of the data.
// Shared by the decoded-length walk and the decoder so that both accept exactly the same data.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {

struct Item {
    bool isMatch;
    uint32_t count;   // a literal run: how many literal items; a match: its length
    uint32_t offset;  // a match only
    const std::byte* literals;  // a literal run only: its bytes, inside the data
};

// Reads the match that starts with the token at data[position] and moves position past it.
// Checked: false when the data ends before the match does. Unchecked: the caller has made sure
// that 4 bytes (the most a match takes) are there.
template <bool Checked>
inline bool readMatchAt(const std::byte* data, uint32_t size, uint32_t& position,
                        uint32_t& length, uint32_t& offset) {
    const auto token = static_cast<uint32_t>(data[position++]);
    const uint32_t lengthCode = token >> 4, offsetCode = token & 0x0F;
    length = lengthCode + 1;
    if (lengthCode == 14) {
        if (Checked && size - position < 1) return false;
        length = static_cast<uint32_t>(data[position++]);
    } else if (lengthCode == 15) {
        if (Checked && size - position < 2) return false;
        length = static_cast<uint32_t>(data[position]) |
                 static_cast<uint32_t>(data[position + 1]) << 8;
        position += 2;
    }
    offset = offsetCode + 1;
    if (offsetCode >= 10) {
        if (Checked && size - position < 1) return false;
        offset = (offsetCode - 10) * 256 + static_cast<uint32_t>(data[position++]);
    }
    return true;
}

class ItemReader {
public:
    explicit ItemReader(std::span<const std::byte> data)
        : data_(data.data()), size_(static_cast<uint32_t>(data.size())) {}

    uint32_t position() const { return position_; }
    bool atEnd() const { return position_ == size_; }

    // Between two groups: the next item starts with a flag word.
    bool atGroupStart() const { return itemsLeft_ == 0; }
    // Moves to the start of a later group, for a caller that read the groups between itself.
    void skipToGroupAt(uint32_t position) { position_ = position; }
    // Moves inside a group, for a caller that read its first items itself: flags holds the
    // flags of the items left from bit 31 on.
    void resumeInGroup(uint32_t position, uint32_t flags, uint32_t itemsLeft) {
        position_ = position;
        flags_ = flags;
        itemsLeft_ = itemsLeft;
    }

    // Reads the next item, or returns false when the data is bad there. Consecutive literal
    // items of one group come back as one run, which stops after maxLiterals (at least 1)
    // items and before any item that would start at or after runStop, so that a caller that
    // acts at item starts (progress reports) sees the same starts as with single items.
    bool next(Item& item, uint32_t maxLiterals, uint64_t runStop) {
        if (itemsLeft_ == 0) {
            if (size_ - position_ < kFlagWordSize) return false;
            flags_ = loadLittleEndian32(data_ + position_);
            position_ += kFlagWordSize;
            itemsLeft_ = kItemsPerGroup;
        }
        if (position_ == size_) return false;
        if ((flags_ & kFirstItemFlag) == 0) {
            uint32_t run = std::min<uint32_t>(static_cast<uint32_t>(std::countl_zero(flags_)),
                                              itemsLeft_);
            run = std::min({run, size_ - position_, maxLiterals});
            // The run's later items start at position_ + 1, position_ + 2, ...
            const uint64_t allowed = runStop > position_ ? runStop - position_ : 1;
            run = static_cast<uint32_t>(std::min<uint64_t>(run, allowed));
            item = {false, run, 0, data_ + position_};
            position_ += run;
            consumeItems(run);
            return true;
        }
        return readMatch(item);
    }

private:
    bool readMatch(Item& item) {
        uint32_t length = 0, offset = 0;
        if (!readMatchAt<true>(data_, size_, position_, length, offset)) return false;
        item = {true, length, offset, nullptr};
        consumeItems(1);
        return true;
    }

    void consumeItems(uint32_t count) {
        flags_ = count < 32 ? flags_ << count : 0;
        itemsLeft_ -= count;
    }

    const std::byte* data_;
    uint32_t size_;
    uint32_t position_ = 0;
    uint32_t flags_ = 0;
    uint32_t itemsLeft_ = 0;  // of the current group; 0 before the next flag word
};

}  // namespace lumbra::quenza
