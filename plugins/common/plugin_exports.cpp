// The eleven exported functions of a codec plug-in, shared by every plug-in. The rules that
// all plug-ins follow live here; the codec's own work is behind the hooks of codec.h.
#include <algorithm>

#include "common/interface_version.h"
#include "platform/library_entry.h"
#include "plugins/common/codec.h"

namespace {

using lumbra::plugin::kCodec;

// A codec's work may throw (std::bad_alloc where it needs memory of its own); no exception may
// cross into the caller, which is C. It is a failed request like any other.
template <class Work>
int32_t failureOnException(Work&& work) {
    try {
        // The hook's own result passes through unchanged, so a hook reports an ordinary failure by
        // returning 0 and needs no exception for it.
        return work();
    } catch (...) {
        return 0;
    }
}

// Both the version word built below and the check of a caller's word use this number, so the two
// cannot drift apart.
constexpr uint32_t kPluginInterface = 0;

// Type and level must match within one entry. With the single pair {LB_ENCODE_NOT, 0}, level 0 of
// that type is accepted and level 1 is refused.
bool declaresPair(int32_t encodeType, int32_t level) {
    return std::ranges::any_of(kCodec.encodePairs, [&](const LBMP_EncodePair& pair) {
        return pair.encodeType == encodeType && pair.level == level;
    });
}

// Decoding takes no level, so the type alone decides.
bool declaresDecodeType(int32_t encodeType) {
    return std::ranges::find(kCodec.decodeTypes, encodeType) != kCodec.decodeTypes.end();
}

// Two overloads, so that source stays const on its way to the hooks while destination becomes
// writable.
const std::byte* bytes(const void* p) { return static_cast<const std::byte*>(p); }
std::byte* bytes(void* p) { return static_cast<std::byte*>(p); }

// The exports work from kCodec and their arguments alone, so loading and unloading have nothing to
// set up or release here.
void onAttach() {}
void onDetach() {}

}  // namespace

LUMBRA_LIBRARY_ENTRY(onAttach, onDetach)

LUMBRA_API(int32_t)
LBMP_MakeInterfaceVersion(uint32_t* result, uint32_t /*reserved*/, uint32_t interfaceNumber,
                          uint32_t stable, uint32_t year, uint32_t month, uint32_t day,
                          uint32_t revision) {
    return lumbra::storeInterfaceVersion(result,
                                         {interfaceNumber, stable, year, month, day, revision});
}

LUMBRA_API(int32_t) LBMP_GetInterfaceVersion(uint32_t* result, uint32_t reserved) {
    // Only the stable flag varies by codec; interface number, date and revision are the same for
    // every plug-in built from this code.
    return LBMP_MakeInterfaceVersion(result, reserved, kPluginInterface, kCodec.stableFlag, 2008,
                                     3, 27, 0);
}

LUMBRA_API(int32_t) LBMP_VerifyInterfaceVersion(uint32_t word, uint32_t /*reserved*/) {
    // Only the interface number counts: a word with another date, revision or stable flag still
    // passes.
    return lumbra::interfaceNumberOf(word) == kPluginInterface ? 1 : 0;
}

// Hands out a pointer into kCodec's own table, not a copy, so the caller must not free it. Either
// argument may be null, for a caller that wants just the table or just the count.
LUMBRA_API(int32_t) LBMP_GetSupportedEncodeType(const LBMP_EncodePair** table, uint32_t* count) {
    if (table != nullptr) *table = kCodec.encodePairs.data();
    if (count != nullptr) *count = static_cast<uint32_t>(kCodec.encodePairs.size());
    return 1;
}

// The same test guards LBMP_GetMaximumEncodedLength and LBMP_Encode, so a pair refused here is
// refused there too.
LUMBRA_API(int32_t) LBMP_IsSupportedEncodeType(int32_t encodeType, int32_t level) {
    return declaresPair(encodeType, level) ? 1 : 0;
}

LUMBRA_API(int32_t) LBMP_GetSupportedDecodeType(const int32_t** table, uint32_t* count) {
    if (table != nullptr) *table = kCodec.decodeTypes.data();
    if (count != nullptr) *count = static_cast<uint32_t>(kCodec.decodeTypes.size());
    return 1;
}

LUMBRA_API(int32_t) LBMP_IsSupportedDecodeType(int32_t encodeType) {
    return declaresDecodeType(encodeType) ? 1 : 0;
}

LUMBRA_API(int32_t)
LBMP_GetMaximumEncodedLength(int32_t encodeType, int32_t level, uint32_t sourceLength,
                             uint32_t* maximumLength) {
    // The hook is reached only with a declared pair and need not handle others. A source length of
    // 0 gets no shortcut here, unlike in LBMP_Encode.
    if (maximumLength == nullptr || !declaresPair(encodeType, level)) return 0;
    const auto maximum = lumbra::plugin::maximumEncodedLength(encodeType, level, sourceLength);
    // No value means the codec has no maximum to give for this length; *maximumLength then keeps
    // what the caller had in it.
    if (!maximum) return 0;
    *maximumLength = *maximum;
    return 1;
}

LUMBRA_API(int32_t)
LBMP_Encode(int32_t encodeType, int32_t level, const void* source, uint32_t sourceLength,
            void* destination, uint32_t* destinationLength, LBMP_ProgressCallback progress,
            uintptr_t callbackData) {
    // This comes before the empty-source shortcut, so an undeclared pair fails even when there is
    // nothing to encode.
    if (destinationLength == nullptr || !declaresPair(encodeType, level)) return 0;
    // An empty source succeeds without reaching the codec: source and destination may both be
    // null, and progress is not called.
    if (sourceLength == 0) {
        *destinationLength = 0;
        return 1;
    }
    if (source == nullptr || destination == nullptr) return 0;
    return failureOnException([&] {
        return lumbra::plugin::encode({encodeType, level, {bytes(source), sourceLength},
                                       bytes(destination), *destinationLength,
                                       {progress, callbackData}});
    });
}

LUMBRA_API(int32_t)
LBMP_GetDecodedLength(int32_t encodeType, const void* source, uint32_t sourceLength,
                      uint32_t* decodedLength) {
    // Checked before the length, so an undeclared type fails for empty data as well.
    if (decodedLength == nullptr || !declaresDecodeType(encodeType)) return 0;
    if (sourceLength == 0) {
        *decodedLength = 0;
        return 1;
    }
    return failureOnException([&] {
        return lumbra::plugin::decodedLength(encodeType, bytes(source), sourceLength,
                                             *decodedLength);
    });
}

LUMBRA_API(int32_t)
LBMP_Decode(int32_t encodeType, const void* source, uint32_t sourceLength, void* destination,
            uint32_t* destinationLength, LBMP_ProgressCallback progress,
            uintptr_t callbackData) {
    if (destinationLength == nullptr || !declaresDecodeType(encodeType)) return 0;
    // Empty data decodes to nothing: whatever length the caller passed in is replaced by 0, and
    // the pointers are not looked at.
    if (sourceLength == 0) {
        *destinationLength = 0;
        return 1;
    }
    // Tested only now, because null pointers are acceptable for empty data but not once there are
    // bytes to read.
    if (source == nullptr || destination == nullptr) return 0;
    return failureOnException([&] {
        return lumbra::plugin::decode({encodeType, {bytes(source), sourceLength},
                                       bytes(destination), *destinationLength,
                                       {progress, callbackData}});
    });
}
