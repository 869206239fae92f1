#include "plugins/quenza/decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "plugins/quenza/decode_output.h"
#include "plugins/quenza/item_reader.h"
#include "plugins/quenza/leading_zeros.h"

namespace lumbra::quenza {
namespace {

constexpr uint64_t kNoReport = std::numeric_limits<uint64_t>::max();

// The most bytes one group takes: its flag word and 32 matches of 4 bytes.
constexpr uint32_t kLargestGroup = kFlagWordSize + kItemsPerGroup * 4;

// Whole groups are decoded the fast way only when this many bytes follow the group's start,
// so that no read needs a check and every literal run can be read 32 bytes wide.
constexpr uint32_t kFastGroupData = kLargestGroup + DecodeOutput::kWide;

// A group's flag word with one bit set after its 32 items: however many items have been taken,
// the leading zeros count the literals up to the next match or to the group's end, and the
// group is done when that bit alone is left at the top.
constexpr uint64_t kEndOfGroupMark = uint64_t{1} << 31;
constexpr uint64_t kGroupDone = uint64_t{1} << 63;

// Tokens from here on have their length in the bytes after them.
constexpr uint32_t kLongLengthTokens = 14 << 4;

// Offset codes from here on have an offset byte.
constexpr uint32_t kFarOffsetCodes = 10;

constexpr uint32_t kChunk = DecodeOutput::kChunk;

// Decodes whole groups from the reader's position on while each lies inside the data with
// room after it and ends before stop, the next report point. Each turn takes the literals up to
// the next match, often none, and then that match, so that which kind of item comes next costs
// no guess. An item that needs the checked way stops the loop there, and the reader goes on
// from that item inside its group.
template <bool HasLzcnt>
[[gnu::always_inline]] inline void decodeWholeGroupsWith(std::span<const std::byte> data,
                                                         ItemReader& reader, uint64_t stop,
                                                         DecodeOutput& output) {
    // A local copy, which nothing else can reach, so that it can stay in registers.
    DecodeOutput out = output;
    const std::byte* const begin = data.data();
    const std::byte* in = begin + reader.position();
    const std::byte* const lastFastGroup =
        data.size() > kFastGroupData ? begin + (data.size() - kFastGroupData) : begin;
    if (out.written() < kMaxOffset) return;  // offsets are not checked here
    while (in < lastFastGroup && stop >= uint64_t(in - begin) + kLargestGroup &&
           out.readyForGroup()) {
        std::byte* at = out.cursor();
        uint64_t flags = uint64_t{loadLittleEndian32(in)} << 32 | kEndOfGroupMark;
        in += kFlagWordSize;
        for (;;) {
            const uint32_t run = leadingZeros<HasLzcnt>(flags);  // flags is never 0
            copyChunk<kChunk>(at, in);
            if (run > kChunk) copyChunk<kChunk>(at + kChunk, in + kChunk);
            at += run;
            in += run;
            flags <<= run;
            if (flags == kGroupDone) break;

            const auto token = static_cast<uint32_t>(in[0]);
            const uint32_t offsetCode = token & 0x0F;
            if (token < kLongLengthTokens) {
                const uint32_t length = (token >> 4) + 1;
                uint32_t offset = offsetCode + 1, tokenSize = 1;
                if (offsetCode >= kFarOffsetCodes) {
                    offset = (offsetCode - kFarOffsetCodes) * 256 + static_cast<uint32_t>(in[1]);
                    tokenSize = 2;
                }
                if (offset >= kChunk) {
                    copyChunk<kChunk>(at, at - offset);
                } else if (offset != 0) {
                    copyMatch(at, offset, length);
                } else {
                    break;
                }
                at += length;
                in += tokenSize;
            } else {
                uint32_t tokenSize = 0, length = 0, offset = 0;
                readMatchAt<false>(in, 0, tokenSize, length, offset);
                if (length <= 2 * kChunk && offset >= kChunk) {
                    copyChunk<kChunk>(at, at - offset);
                    copyChunk<kChunk>(at + kChunk, at + kChunk - offset);
                    at += length;
                } else {
                    // Longer than a group's reach allows for: copied exactly, where it fits
                    // with a group's reach after it, and the loop asks for room again.
                    out.advanceTo(at);
                    if (offset == 0 || uint64_t{length} + DecodeOutput::kGroupReach > out.room()) break;
                    copyMatch(at, offset, length);
                    out.advanceTo(at + length);
                    if (!out.readyForGroup()) {
                        flags <<= 1;
                        in += tokenSize;
                        at += length;
                        break;
                    }
                    at += length;
                }
                in += tokenSize;
            }
            flags <<= 1;
        }
        out.advanceTo(at);
        if (flags != kGroupDone) {
            // Items of this group are left: the end mark's place tells how many.
            const auto itemsLeft = static_cast<uint32_t>(63 - std::countr_zero(flags));
            reader.resumeInGroup(static_cast<uint32_t>(in - begin),
                                 static_cast<uint32_t>(flags >> 32), itemsLeft);
            output = out;
            return;
        }
        reader.skipToGroupAt(static_cast<uint32_t>(in - begin));
    }
    output = out;
}

void decodeWholeGroups(std::span<const std::byte> data, ItemReader& reader, uint64_t stop,
                       DecodeOutput& output) {
    decodeWholeGroupsWith<false>(data, reader, stop, output);
}

Step decodeItems(ItemReader& reader, std::span<const std::byte> source, DecodeOutput& out,
                 const plugin::Progress& progress) {
    const auto sourceLength = static_cast<uint32_t>(source.size());
    uint64_t nextReport = progress.enabled() ? 0 : kNoReport;
    for (;;) {
        if (reader.atGroupStart()) decodeWholeGroups(source, reader, nextReport, out);
        // The rest item by item with every check: the end of the data and report points.
        const uint32_t itemStart = reader.position();
        if (itemStart >= nextReport) {
            out.putBackCallerBytes();  // the caller sees nothing but decoded bytes
            if (!progress.report(itemStart, sourceLength)) return Step::cancelled;
            nextReport = uint64_t{itemStart} + kProgressInterval;
        }
        Item item{};
        if (!reader.next(item, std::max(out.room(), 1u), nextReport)) return Step::bad;
        const Step step = item.isMatch ? out.match(item.count, item.offset)
                                       : out.literals(item.literals, item.count);
        if (step != Step::goOn || reader.atEnd()) return step;
    }
}

}  // namespace

Result measureDecodedLength(std::span<const std::byte> source) {
    ItemReader reader(source);
    uint32_t count = 0;
    while (!reader.atEnd()) {
        Item item{};
        if (!reader.next(item, std::numeric_limits<uint32_t>::max(), kNoReport) ||
            (item.isMatch && item.offset > count) ||
            item.count > std::numeric_limits<uint32_t>::max() - count) {
            return {Outcome::badData, count};
        }
        count += item.count;
    }
    return {Outcome::done, count};
}

Outcome decode(std::span<const std::byte> source, std::span<std::byte> destination,
               const plugin::Progress& progress) {
    ItemReader reader(source);
    DecodeOutput::SavedBytes saved;
    DecodeOutput out(destination, saved);
    const Step step = decodeItems(reader, source, out, progress);
    out.putBackCallerBytes();
    if (step == Step::cancelled) return Outcome::cancelled;
    if (step == Step::bad) return Outcome::badData;
    return out.written() == destination.size() && reader.atEnd() ? Outcome::done
                                                                 : Outcome::badData;
}

}  // namespace lumbra::quenza
