#include "plugins/quenza/decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "plugins/quenza/decode_output.h"
#include "plugins/quenza/group_decoder.h"
#include "plugins/quenza/item_reader.h"
#include "plugins/quenza/leading_zeros.h"
#include "plugins/quenza/short_match_copy.h"

#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
#include <cpuid.h>
#endif

namespace lumbra::quenza {
namespace {

constexpr uint64_t kNoReport = std::numeric_limits<uint64_t>::max();

struct PortableMachine {
    static uint32_t leadingZeros(uint64_t word) { return leadingZerosOfNonZero(word); }
    static void copyShortMatch(std::byte* at, size_t offset, size_t length) {
        copyShortMatchPortable(at, offset, length);
    }
};

using WholeGroups = void (*)(std::span<const std::byte>, ItemReader&, uint64_t, DecodeOutput&);

void decodeWholeGroupsPortable(std::span<const std::byte> data, ItemReader& reader,
                               uint64_t stop, DecodeOutput& output) {
    groups::decodeWholeGroups<PortableMachine>(data, reader, stop, output);
}

#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
// Inside a function built for LZCNT and BMI2, the builtin is that one instruction and the
// loop's shifts need no count register.
struct ShuffledMachine {
    static uint32_t leadingZeros(uint64_t word) {
        return static_cast<uint32_t>(std::countl_zero(word));
    }
    [[gnu::target("ssse3")]] static void copyShortMatch(std::byte* at, size_t offset,
                                                         size_t) {
        copyShortMatchShuffled(at, offset);
    }
};

[[gnu::target("ssse3,lzcnt,bmi2")]] void decodeWholeGroupsShuffled(std::span<const std::byte> data,
                                                              ItemReader& reader, uint64_t stop,
                                                              DecodeOutput& output) {
    groups::decodeWholeGroups<ShuffledMachine>(data, reader, stop, output);
}
#endif

WholeGroups wholeGroupsOf(DecodePath path) {
#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
    if (path == DecodePath::shuffled) return decodeWholeGroupsShuffled;
#endif
    (void)path;
    return decodeWholeGroupsPortable;
}

Step decodeItems(ItemReader& reader, std::span<const std::byte> source, DecodeOutput& out,
                 const plugin::Progress& progress, WholeGroups decodeWholeGroups) {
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

bool isAvailable(DecodePath path) {
    if (path == DecodePath::portable) return true;
#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
    // Asked of the processor itself: not every compiler's builtin knows LZCNT, the bit that
    // the extended features call ABM.
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool ssse3 = __get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSSE3) != 0;
    const bool lzcnt = __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & bit_ABM) != 0;
    const bool bmi2 = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_BMI2) != 0;
    return ssse3 && lzcnt && bmi2;
#else
    return false;
#endif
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
    DecodeOutput::SavedBytes saved;
    DecodeOutput out(destination, saved);
    const Step step = decodeItems(reader, source, out, progress, wholeGroupsOf(path));
    out.putBackCallerBytes();
    if (step == Step::cancelled) return Outcome::cancelled;
    if (step == Step::bad) return Outcome::badData;
    return out.written() == destination.size() && reader.atEnd() ? Outcome::done
                                                                 : Outcome::badData;
}

}  // namespace lumbra::quenza
