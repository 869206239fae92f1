#include "plugins/quenza/decode_paths.h"

#include <bit>

#include "plugins/quenza/group_decoder.h"
#include "plugins/quenza/leading_zeros.h"
#include "plugins/quenza/short_match_copy.h"

#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
#include <cpuid.h>
#endif

namespace lumbra::quenza {
namespace {

struct PortableMachine {
    static uint32_t leadingZeros(uint64_t word) { return leadingZerosOfNonZero(word); }
    static void copyShortMatch(std::byte* at, size_t offset, size_t length) {
        copyShortMatchPortable(at, offset, length);
    }
};

void decodeWholeGroupsPortable(std::span<const std::byte> data, ItemReader& reader,
                               uint64_t stop, DecodeOutput& output) {
    groups::decodeWholeGroups<PortableMachine>(data, reader, stop, output);
}

#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
// Asked of the processor itself: not every compiler's builtin knows LZCNT, the bit that the
// extended features call ABM.
bool processorHasShuffledPath() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool ssse3 = __get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSSE3) != 0;
    const bool lzcnt = __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & bit_ABM) != 0;
    const bool bmi2 = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_BMI2) != 0;
    return ssse3 && lzcnt && bmi2;
}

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

[[gnu::target("ssse3,lzcnt,bmi2")]] void decodeWholeGroupsShuffled(
    std::span<const std::byte> data, ItemReader& reader, uint64_t stop, DecodeOutput& output) {
    groups::decodeWholeGroups<ShuffledMachine>(data, reader, stop, output);
}
#endif

}  // namespace

WholeGroupsDecoder wholeGroupsDecoderFor(DecodePath path) {
#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
    if (path == DecodePath::shuffled) return decodeWholeGroupsShuffled;
#endif
    (void)path;
    return decodeWholeGroupsPortable;
}

bool isAvailable(DecodePath path) {
    if (path == DecodePath::portable) return true;
#ifdef LUMBRA_QUENZA_HAS_SHUFFLED_PATH
    // Asked once: decode() asks at every call, and on a virtual machine each CPUID leaves the
    // guest, which takes longer than decoding a small entry.
    static const bool processorHasIt = processorHasShuffledPath();
    return processorHasIt;
#else
    return false;
#endif
}

}  // namespace lumbra::quenza
