// The decoder's fast loop: whole groups with wide copies, far from the ends of the data and of
// the output with no checks per item, near them with a few per turn. Built once per processor
// feature set (decode_paths.cpp), each from the same template, so that the ways differ only in
// the Machine they are given:
//   static uint32_t leadingZeros(uint64_t word);  // word is never 0
//   static void copyShortMatch(std::byte* at, size_t offset, size_t length);
//     // length 1 to 14, offset 1 or more; may store up to 16 bytes from at
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/quenza/byte_copy.h"
#include "plugins/quenza/decode_output.h"
#include "plugins/quenza/item_reader.h"
#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza::groups {

// The most bytes one group takes: its flag word and 32 matches of 4 bytes.
inline constexpr uint32_t kLargestGroup = kFlagWordSize + kItemsPerGroup * 4;

// Whole groups are decoded the fast way only when this many bytes follow the group's start,
// so that no read needs a check and every literal run can be read 32 bytes wide.
inline constexpr uint32_t kFastGroupData = kLargestGroup + DecodeOutput::kWide;

// A group's flag word with one bit set after its 32 items: however many items have been taken,
// the leading zeros count the literals up to the next match or to the group's end, and the
// group is done when that bit alone is left at the top.
inline constexpr uint64_t kEndOfGroupMark = uint64_t{1} << 31;
inline constexpr uint64_t kGroupDone = uint64_t{1} << 63;

// Tokens from here on have their length in the bytes after them.
inline constexpr uint32_t kLongLengthTokens = 14 << 4;
inline constexpr uint32_t kTwoLengthBytesTokens = 15 << 4;
// Offset codes from here on have an offset byte.
inline constexpr uint32_t kFarOffsetCodes = 10;

inline constexpr uint32_t kChunk = DecodeOutput::kChunk;

// What a token below kLongLengthTokens says, so that the hot loop needs no arithmetic on it:
// its length, and its offset (a near offset, 1 to 10) or what the offset byte adds to:
// (code - 10) * 256. Whether there is an offset byte the loop asks of the token itself, which
// it has a few cycles before the table's answer.
struct ShortTokenShapes {
    static constexpr uint32_t kLengthMask = 0xFF;
    static constexpr uint32_t kOffsetShift = 8;
    uint32_t of[kLongLengthTokens];
    constexpr ShortTokenShapes() : of{} {
        for (uint32_t token = 0; token < kLongLengthTokens; ++token) {
            const uint32_t length = (token >> 4) + 1, offsetCode = token & 0x0F;
            const uint32_t offset = offsetCode < kFarOffsetCodes
                                        ? offsetCode + 1
                                        : (offsetCode - kFarOffsetCodes) * 256;
            of[token] = length | offset << kOffsetShift;
        }
    }
};
inline constexpr ShortTokenShapes kShortTokenShapes{};

// What a long match took: its bytes in the data and its length, or a size of 0 for a match
// that needs the checked way.
struct LongMatchStep {
    uint32_t tokenSize;
    uint32_t length;
};

// The two ways the loop runs. Far from the ends of the data and of the output, and past the
// farthest offset, a group is asked once whether it fits and its items go unchecked. Near
// them, and at the start of the output, where small entries spend most of their bytes, each
// turn (see decodeGroups) is asked whether it fits, and each offset whether it reaches back
// inside the output; what does not fit is left to the checked way, item by item.
enum class Region { far, near };

// What one turn may touch from where it starts: its literals are read and stored 32 bytes wide,
// and its match, which starts at most 31 items on, takes up to 4 bytes and stores up to 32.
inline constexpr uint32_t kTurnItems = kItemsPerGroup;
inline constexpr uint32_t kTurnData = kItemsPerGroup + 4;
inline constexpr uint32_t kTurnReach = 2 * DecodeOutput::kWide;

// The last data positions from which each way may go on, for data of `size` bytes and the
// report point stop: every item a way takes starts before stop. -1: from nowhere.
struct DataBounds {
    int64_t lastFarGroup;  // where a group may start far from the ends
    int64_t lastNearTurn;  // where a turn may start near them
};

inline DataBounds dataBounds(uint64_t size, uint64_t stop) {
    return {size > kFastGroupData && stop >= kLargestGroup
                ? static_cast<int64_t>(std::min(size - kFastGroupData - 1, stop - kLargestGroup))
                : -1,
            size >= kTurnData && stop > kTurnItems
                ? static_cast<int64_t>(std::min(size - kTurnData, stop - kTurnItems - 1))
                : -1};
}

// Whether the far way can take the group that starts at data position `position` and at the
// output's cursor, without saving anything first.
inline bool farWayFits(const DecodeOutput& out, int64_t position, const DataBounds& bounds) {
    return out.written() >= kMaxOffset && position <= bounds.lastFarGroup && out.groupFits();
}

// A match with length bytes at in that the loop does not copy with two chunks itself, for the
// output at `at`: an exact copy where it fits (far: with a group's reach after it, for which the
// caller's bytes are then saved). Nothing is written for a match that needs the checked way
// (offset 0 or reaching back before the output, or too near the end of the output).
template <Region kRegion>
[[gnu::noinline]] inline LongMatchStep longMatch(const std::byte* in, std::byte* at,
                                                 DecodeOutput& out) {
    uint32_t tokenSize = 0, length = 0, offset = 0;
    readMatchAt<false>(in, 0, tokenSize, length, offset);
    out.advanceTo(at);
    const uint64_t roomAfter = kRegion == Region::far ? DecodeOutput::kGroupReach : 0;
    if (offset == 0 || offset > out.written() || length + roomAfter > out.room()) return {0, 0};
    copyMatch(at, offset, length);
    out.advanceTo(at + length);
    if constexpr (kRegion == Region::far) {
        out.readyForGroup();  // true: a group's reach is left after the match
    } else {
        out.saveAheadOfTurns();
    }
    return {tokenSize, length};
}

// Decodes groups from the reader's position on, the way kRegion says, until an item needs the
// checked way or (near) the far way can take the next group. Each turn takes the literals up to
// the next match, often none, and then that match, so that which kind of item comes next costs
// no guess. Where an item stops the loop, the reader goes on from it inside its group.
template <class Machine, Region kRegion>
[[gnu::always_inline]] inline void decodeGroups(std::span<const std::byte> data,
                                                ItemReader& reader, const DataBounds& bounds,
                                                DecodeOutput& output) {
    constexpr bool kNear = kRegion == Region::near;
    if constexpr (kNear) {
        if (bounds.lastNearTurn < 0 || output.room() < kTurnReach) return;
    } else {
        // Offsets go unchecked: each reaches back inside the output from here on.
        if (bounds.lastFarGroup < 0 || output.written() < kMaxOffset) return;
    }
    // A local copy, which nothing else can reach, so that it can stay in registers.
    DecodeOutput out = output;
    const std::byte* const begin = data.data();
    const std::byte* in = begin + reader.position();
    std::byte* at = out.cursor();
    std::byte* const outputStart = at - out.written();
    // Near: the last places where a turn may start, in the data and in the output.
    const std::byte* const lastTurn = begin + std::max<int64_t>(bounds.lastNearTurn, 0);
    std::byte* const lastTurnOutput = at + out.room() - std::min(out.room(), kTurnReach);
    const auto groupFits = [&] {
        const int64_t position = in - begin;
        if constexpr (kNear) {
            out.advanceTo(at);
            if (position + kFlagWordSize > bounds.lastNearTurn ||
                farWayFits(out, position, bounds)) {
                return false;
            }
            out.saveAheadOfTurns();
            return true;
        } else {
            if (position > bounds.lastFarGroup) return false;
            if (out.reachIsSaved(at)) return true;
            out.advanceTo(at);
            return out.readyForGroup();
        }
    };
    uint64_t flags = kGroupDone;
    while (flags == kGroupDone && groupFits()) {
        flags = uint64_t{loadLittleEndian32(in)} << 32 | kEndOfGroupMark;
        in += kFlagWordSize;
        for (;;) {
            if constexpr (kNear) {
                if (in > lastTurn || at > lastTurnOutput) break;
            }
            const uint32_t run = Machine::leadingZeros(flags);
            copyChunk<kChunk>(at, in);
            copyChunk<kChunk>(at + kChunk, in + kChunk);
            at += run;
            in += run;
            flags <<= run;
            if (flags == kGroupDone) [[unlikely]] break;

            const auto token = static_cast<uint32_t>(in[0]);
            // Offsets that reach back before the output, and 0, are the checked way's: near,
            // one comparison catches both; far, every offset lies inside the output.
            const auto offsetLeavesOutput = [&](size_t offset) {
                return kNear ? offset - 1 >= static_cast<size_t>(at - outputStart) : offset == 0;
            };
            if (token >= kLongLengthTokens) [[unlikely]] {
                // Mostly a length byte of up to 32 and an offset byte: two chunks.
                const uint32_t length = static_cast<uint32_t>(in[1]);
                const uint32_t offset = ((token & 0x0F) - kFarOffsetCodes) * 256 +
                                        static_cast<uint32_t>(in[2]);
                if (token < kTwoLengthBytesTokens && (token & 0x0F) >= kFarOffsetCodes &&
                    length <= 2 * kChunk && offset >= kChunk && !offsetLeavesOutput(offset)) {
                    copyChunk<kChunk>(at, at - offset);
                    copyChunk<kChunk>(at + kChunk, at + kChunk - offset);
                    in += 3;
                    at += length;
                } else {
                    const LongMatchStep step = longMatch<kRegion>(in, at, out);
                    if (step.tokenSize == 0) break;
                    in += step.tokenSize;
                    at += step.length;
                }
            } else {
                // The common match: a length of 1 to 14, mostly with an offset byte.
                const uint32_t shape = kShortTokenShapes.of[token];
                size_t offset = shape >> ShortTokenShapes::kOffsetShift;
                if ((token & 0x0F) >= kFarOffsetCodes) [[likely]] {
                    offset += static_cast<uint32_t>(in[1]);
                    if (offsetLeavesOutput(offset)) [[unlikely]] break;
                    in += 2;
                } else {
                    if (kNear && offsetLeavesOutput(offset)) [[unlikely]] break;
                    in += 1;
                }
                const size_t length = shape & ShortTokenShapes::kLengthMask;
                Machine::copyShortMatch(at, offset, length);
                at += length;
            }
            flags <<= 1;
        }
    }
    out.advanceTo(at);
    if (flags == kGroupDone) {
        reader.skipToGroupAt(static_cast<uint32_t>(in - begin));
    } else {
        // Items of this group are left: the end mark's place tells how many.
        const auto itemsLeft = static_cast<uint32_t>(63 - std::countr_zero(flags));
        reader.resumeInGroup(static_cast<uint32_t>(in - begin),
                             static_cast<uint32_t>(flags >> 32), itemsLeft);
    }
    output = out;
}

// Decodes whole groups from the reader's position, a group start, on: near the start of the
// output, then far from both ends while the far way lasts, then near the ends again, each as far
// as it goes before the report point stop. Once the far way has stopped at a group start, it
// cannot take a later group: the room and the data left only shrink.
template <class Machine>
[[gnu::always_inline]] inline void decodeWholeGroups(std::span<const std::byte> data,
                                                     ItemReader& reader, uint64_t stop,
                                                     DecodeOutput& output) {
    const DataBounds bounds = dataBounds(data.size(), stop);
    decodeGroups<Machine, Region::near>(data, reader, bounds, output);
    if (!reader.atGroupStart()) return;
    decodeGroups<Machine, Region::far>(data, reader, bounds, output);
    if (!reader.atGroupStart()) return;
    decodeGroups<Machine, Region::near>(data, reader, bounds, output);
}

}  // namespace lumbra::quenza::groups
