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

    // False, with nothing written, when the match does not fit.
    bool putMatch(uint32_t length, uint32_t offset) {
        const EncodedMatch match = encodeMatch(length, offset);
        if (cursor_ + match.size > capacity_) return false;
        for (uint32_t i = 0; i < match.size; ++i) out_[cursor_ + i] = match.bytes[i];
        cursor_ += match.size;
        countItem(true);
        return true;
    }

    // Closes the open group, if it holds any item, and returns the number of bytes written.
    uint32_t finish() {
        if (items_ > 0) closeGroup();
        return static_cast<uint32_t>(groupStart_);
    }

private:
    void countItem(bool isMatch) {
        if (isMatch) flags_ |= kFirstItemFlag >> items_;
        if (++items_ == kItemsPerGroup) closeGroup();
    }

    void closeGroup() {
        storeLittleEndian32(out_ + groupStart_, flags_);
        groupStart_ = cursor_;
        cursor_ = groupStart_ + kFlagWordSize;
        flags_ = 0;
        items_ = 0;
    }

    std::byte* out_;
    uint64_t capacity_;
    uint64_t groupStart_ = 0;
    uint64_t cursor_ = kFlagWordSize;  // where the next item's first byte goes
    uint32_t flags_ = 0;
    uint32_t items_ = 0;
};

}  // namespace lumbra::quenza
