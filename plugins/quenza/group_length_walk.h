// The decoded-length walk's fast loop: sums the lengths of whole groups that lie inside the
// data, without writing anything, for the check that every decode of an entry starts with.
// Like the decoder's loop, it takes the literals up to each match from the flag word's leading
// zeros and each short token's length from the table of token shapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/quenza/group_decoder.h"
#include "plugins/quenza/item_reader.h"
#include "plugins/quenza/leading_zeros.h"
#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza::groups {

// Walks whole groups from the reader's position, a group start, on while each lies inside the
// data, adding their lengths to count. It stops before a group in which an offset reaches back
// before the output or the count passes 32 bits, which the caller walks item by item, so that
// what it says of bad data is the item walk's.
inline void walkWholeGroups(std::span<const std::byte> data, ItemReader& reader,
                            uint32_t& count) {
    if (data.size() < kLargestGroup) return;
    const std::byte* const begin = data.data();
    const std::byte* const lastGroupStart = begin + (data.size() - kLargestGroup);
    const std::byte* in = begin + reader.position();
    uint64_t total = count;
    while (in <= lastGroupStart) {
        const std::byte* item = in + kFlagWordSize;
        uint64_t flags = uint64_t{loadLittleEndian32(in)} << 32 | kEndOfGroupMark;
        uint64_t groupTotal = total;
        bool reachesBack = false;
        for (;;) {
            const uint32_t run = leadingZerosOfNonZero(flags);
            item += run;
            groupTotal += run;
            flags <<= run;
            if (flags == kGroupDone) break;
            const auto token = static_cast<uint32_t>(item[0]);
            uint32_t length = 0, offset = 0;
            if (token < kLongLengthTokens) [[likely]] {
                const uint32_t shape = kShortTokenShapes.of[token];
                length = shape & ShortTokenShapes::kLengthMask;
                offset = shape >> ShortTokenShapes::kOffsetShift;
                // A branch, which the processor mostly guesses right, keeps the next token's
                // place off the chain of loads.
                if ((token & 0x0F) >= kFarOffsetCodes) [[likely]] {
                    offset += static_cast<uint32_t>(item[1]);
                    item += 2;
                } else {
                    item += 1;
                }
            } else {
                uint32_t size = 0;
                readMatchAt<false>(item, 0, size, length, offset);
                item += size;
            }
            reachesBack |= offset > groupTotal;
            groupTotal += length;
            flags <<= 1;
        }
        if (reachesBack || groupTotal > UINT32_MAX) break;
        total = groupTotal;
        in = item;
    }
    reader.skipToGroupAt(static_cast<uint32_t>(in - begin));
    count = static_cast<uint32_t>(total);
}

}  // namespace lumbra::quenza::groups
