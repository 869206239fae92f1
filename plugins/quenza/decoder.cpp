#include "plugins/quenza/decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "plugins/quenza/decode_output.h"
#include "plugins/quenza/item_reader.h"

namespace lumbra::quenza {
namespace {

constexpr uint64_t kNoReport = std::numeric_limits<uint64_t>::max();

// The most bytes one group takes: its flag word and 32 matches of 4 bytes.
constexpr uint32_t kLargestGroup = kFlagWordSize + kItemsPerGroup * 4;

// Whole groups are decoded the fast way only when this many bytes follow the group's start,
// so that every literal in it can be read with a wide load.
constexpr uint32_t kReadableAtEveryLiteral = DecodeOutput::kChunk;
constexpr uint32_t kFastGroupData = kLargestGroup + kReadableAtEveryLiteral;

// Decodes one group whose bytes all lie inside the data: no read needs a check. Each turn
// takes the literal items up to the next match, often none, and then that match, so that
// which kind of item comes next costs no guess.
Step decodeGroup(std::span<const std::byte> data, uint32_t& position, DecodeOutput& out) {
    uint32_t flags = loadLittleEndian32(data.data() + position);
    position += kFlagWordSize;
    uint32_t itemsLeft = kItemsPerGroup;
    for (;;) {
        uint32_t run = std::min(static_cast<uint32_t>(std::countl_zero(flags)), itemsLeft);
        Step step = out.literals(data.data() + position, kReadableAtEveryLiteral, run);
        position += run;
        itemsLeft -= run;
        if (step != Step::goOn || itemsLeft == 0) return step;
        flags <<= run;  // below 32: a match follows

        uint32_t length = 0, offset = 0;
        readMatchAt<false>(data.data(), 0, position, length, offset);
        step = out.match(length, offset);
        flags <<= 1;
        --itemsLeft;
        if (step != Step::goOn || itemsLeft == 0) return step;
    }
}

// Decodes whole groups from groupPosition on while each lies completely inside the data with
// more bytes after it (so that the data cannot end inside it, and literals can be read wide)
// and ends before stop, the next report point. Moves groupPosition past what it decoded.
Step decodeWholeGroups(std::span<const std::byte> data, uint32_t& groupPosition, uint64_t stop,
                       DecodeOutput& output) {
    // Local copies, which nothing else can reach, so that they can stay in registers.
    DecodeOutput out = output;
    uint32_t position = groupPosition;
    Step step = Step::goOn;
    while (step == Step::goOn && data.size() - position > kFastGroupData &&
           stop >= uint64_t{position} + kLargestGroup) {
        step = decodeGroup(data, position, out);
    }
    output = out;
    groupPosition = position;
    return step;
}

Step decodeItems(ItemReader& reader, std::span<const std::byte> source, DecodeOutput& out,
                 const plugin::Progress& progress) {
    const auto sourceLength = static_cast<uint32_t>(source.size());
    uint64_t nextReport = progress.enabled() ? 0 : kNoReport;
    for (;;) {
        if (reader.atGroupStart()) {
            uint32_t position = reader.position();
            const Step step = decodeWholeGroups(source, position, nextReport, out);
            reader.skipToGroupAt(position);
            if (step != Step::goOn) return step;
        }
        // The rest item by item with every check: the end of the data and report points.
        const uint32_t itemStart = reader.position();
        if (itemStart >= nextReport) {
            out.putBackCallerBytes();  // the caller sees nothing but decoded bytes
            if (!progress.report(itemStart, sourceLength)) return Step::cancelled;
            nextReport = uint64_t{itemStart} + kProgressInterval;
        }
        Item item{};
        if (!reader.next(item, std::max(out.room(), 1u), nextReport)) return Step::bad;
        // A literal run ends at the reader's position.
        const uint32_t readable = sourceLength - reader.position() + item.count;
        const Step step = item.isMatch ? out.match(item.count, item.offset)
                                       : out.literals(item.literals, readable, item.count);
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
