/*
 * Counts the bytes that Quenza data decodes to, or decodes them, by alternating two ways of
 * reading. Whole groups go through a fast loop for as long as it accepts them, and what it leaves
 * is taken item by item with every check until the next group start. The reader carries the
 * position from one way to the other, and in decoding the output object carries the bytes written.
 */
#include "plugins/quenza/decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "plugins/quenza/decode_output.h"
#include "plugins/quenza/decode_paths.h"
#include "plugins/quenza/group_length_walk.h"
#include "plugins/quenza/item_reader.h"

namespace lumbra::quenza {
namespace {

constexpr uint64_t kNoReport = std::numeric_limits<uint64_t>::max();

Step decodeItems(ItemReader& reader, std::span<const std::byte> source, DecodeOutput& out,
                 const plugin::Progress& progress, WholeGroupsDecoder decodeWholeGroups) {
    const auto sourceLength = static_cast<uint32_t>(source.size());
    // A first report point of 0 keeps the fast loop from taking anything before the report at
    // position 0. kNoReport lies above every 32-bit position, so that no report ever comes due.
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
        // Data that ends with room left returns goOn, which decode() turns into badData by
        // comparing written() with the destination's size.
        if (step != Step::goOn || reader.atEnd()) return step;
    }
}

}  // namespace

Result measureDecodedLength(std::span<const std::byte> source) {
    ItemReader reader(source);
    uint32_t count = 0;
    while (!reader.atEnd()) {
        if (reader.atGroupStart()) {
            groups::walkWholeGroups(source, reader, count);
            if (reader.atEnd()) break;
        }
        // The rest item by item: the last groups, and a group the fast walk left.
        Item item{};
        // The subtraction keeps the test itself from wrapping: with count at 4294967290 only 5
        // more fit, so an item of 6 fails and count stays as it was.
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
    const DecodePath path =
        isAvailable(DecodePath::shuffled) ? DecodePath::shuffled : DecodePath::portable;
    return decode(source, destination, progress, path);
}

Outcome decode(std::span<const std::byte> source, std::span<std::byte> destination,
               const plugin::Progress& progress, DecodePath path) {
    // Empty data stands for an empty result; the walk below would ask for a flag word.
    if (source.empty()) return destination.empty() ? Outcome::done : Outcome::badData;
    ItemReader reader(source);
    // Needs no initial value: out reads back only positions below its savedEnd_, which it has
    // filled before.
    DecodeOutput::SavedBytes saved;
    DecodeOutput out(destination, saved);
    const Step step = decodeItems(reader, source, out, progress, wholeGroupsDecoderFor(path));
    // Comes before every return below, since wide stores may have run past written() on a failure
    // too.
    out.putBackCallerBytes();
    if (step == Step::cancelled) return Outcome::cancelled;
    if (step == Step::bad) return Outcome::badData;
    return out.written() == destination.size() && reader.atEnd() ? Outcome::done
                                                                 : Outcome::badData;
}

}  // namespace lumbra::quenza
