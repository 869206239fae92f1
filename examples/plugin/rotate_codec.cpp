// RotateEncode: a codec plug-in for encode type 7, "Rotate", which turns every byte three bits
// to the left (and back when decoding). It compresses nothing; it is here to show the whole
// contract of lumbra/plugin.h in one small file that a codec of your own can start from.
//
// The contract, in the order a plug-in applies it:
//  1. A type (or pair) not in the plug-in's tables fails with 0 before anything is written, so
//     that the manager quietly asks the next plug-in. So does a null length cell.
//  2. A source length of 0 succeeds at once with 0 in the length cell; source and destination
//     may then be null.
//  3. Otherwise a null source or destination fails.
//  4. The codec's own work: here a destination shorter than the source fails before writing.
// No function keeps state: the manager may call any of them on any thread at any time.
#include <lumbra/plugin.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

constexpr int32_t kEncodeRotate = 7;
constexpr unsigned kRotateBits = 3;

// Constant data: the manager keeps these addresses while the library stays loaded.
constexpr LBMP_EncodePair kEncodePairs[] = {{kEncodeRotate, 0}};
constexpr int32_t kDecodeTypes[] = {kEncodeRotate};

// The version word fields of this plug-in: interface 0 (the only one the manager speaks),
// stable, dated 2026-12-16, revision 0.
constexpr uint32_t kInterfaceNumber = 0;
constexpr uint32_t kStable = 1;
constexpr uint32_t kYear = 2026, kMonth = 12, kDay = 16, kRevision = 0;

uint8_t rotateLeft(uint8_t b) { return static_cast<uint8_t>((b << kRotateBits) | (b >> (8 - kRotateBits))); }
uint8_t rotateRight(uint8_t b) { return static_cast<uint8_t>((b >> kRotateBits) | (b << (8 - kRotateBits))); }

bool progressGoesOn(LBMP_ProgressCallback progress, uintptr_t data, uint32_t position, uint32_t total) {
    return progress == nullptr || progress(data, position, total) != 0;
}

// Steps 2 to 4 of the contract and the byte loop, shared by encode and decode. The caller has
// made the type test (step 1).
int32_t transform(uint8_t (*byteRule)(uint8_t), const void* source, uint32_t sourceLength,
                  void* destination, uint32_t* destinationLength, LBMP_ProgressCallback progress,
                  uintptr_t callbackData) {
    if (destinationLength == nullptr) return 0;
    if (sourceLength == 0) {
        *destinationLength = 0;
        return 1;
    }
    if (source == nullptr || destination == nullptr) return 0;
    if (*destinationLength < sourceLength) return 0;
    if (!progressGoesOn(progress, callbackData, 0, sourceLength)) return 0;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < sourceLength; ++i) out[i] = byteRule(in[i]);
    *destinationLength = sourceLength;
    // The last report comes once the output and its length are complete; a 0 still fails.
    return progressGoesOn(progress, callbackData, sourceLength, sourceLength) ? 1 : 0;
}

}  // namespace

LUMBRA_API(int32_t)
LBMP_MakeInterfaceVersion(uint32_t* result, uint32_t /*reserved*/, uint32_t interfaceNumber,
                          uint32_t stable, uint32_t year, uint32_t month, uint32_t day,
                          uint32_t revision) {
    if (result == nullptr || interfaceNumber > 63 || stable > 1 || year > 4095 || month > 15 ||
        day > 31 || revision > 7) {
        return 0;
    }
    *result = (interfaceNumber << 25) | (stable << 24) | (year << 12) | (month << 8) | (day << 3) |
              revision;
    return 1;
}

LUMBRA_API(int32_t) LBMP_GetInterfaceVersion(uint32_t* result, uint32_t reserved) {
    return LBMP_MakeInterfaceVersion(result, reserved, kInterfaceNumber, kStable, kYear, kMonth,
                                     kDay, kRevision);
}

LUMBRA_API(int32_t) LBMP_VerifyInterfaceVersion(uint32_t word, uint32_t /*reserved*/) {
    return ((word >> 25) & 0x3F) == kInterfaceNumber ? 1 : 0;
}

LUMBRA_API(int32_t) LBMP_GetSupportedEncodeType(const LBMP_EncodePair** table, uint32_t* count) {
    if (table != nullptr) *table = kEncodePairs;
    if (count != nullptr) *count = static_cast<uint32_t>(std::size(kEncodePairs));
    return 1;
}

LUMBRA_API(int32_t) LBMP_IsSupportedEncodeType(int32_t encodeType, int32_t level) {
    for (const LBMP_EncodePair& pair : kEncodePairs) {
        if (pair.encodeType == encodeType && pair.level == level) return 1;
    }
    return 0;
}

LUMBRA_API(int32_t) LBMP_GetSupportedDecodeType(const int32_t** table, uint32_t* count) {
    if (table != nullptr) *table = kDecodeTypes;
    if (count != nullptr) *count = static_cast<uint32_t>(std::size(kDecodeTypes));
    return 1;
}

LUMBRA_API(int32_t) LBMP_IsSupportedDecodeType(int32_t encodeType) {
    for (const int32_t type : kDecodeTypes) {
        if (type == encodeType) return 1;
    }
    return 0;
}

LUMBRA_API(int32_t)
LBMP_GetMaximumEncodedLength(int32_t encodeType, int32_t level, uint32_t sourceLength,
                             uint32_t* maximumLength) {
    if (!LBMP_IsSupportedEncodeType(encodeType, level) || maximumLength == nullptr) return 0;
    *maximumLength = sourceLength;  // one byte out for each byte in
    return 1;
}

LUMBRA_API(int32_t)
LBMP_Encode(int32_t encodeType, int32_t level, const void* source, uint32_t sourceLength,
            void* destination, uint32_t* destinationLength, LBMP_ProgressCallback progress,
            uintptr_t callbackData) {
    if (!LBMP_IsSupportedEncodeType(encodeType, level)) return 0;
    return transform(rotateLeft, source, sourceLength, destination, destinationLength, progress,
                     callbackData);
}

LUMBRA_API(int32_t)
LBMP_GetDecodedLength(int32_t encodeType, const void* /*source*/, uint32_t sourceLength,
                      uint32_t* decodedLength) {
    if (!LBMP_IsSupportedDecodeType(encodeType) || decodedLength == nullptr) return 0;
    *decodedLength = sourceLength;  // known without reading the data
    return 1;
}

LUMBRA_API(int32_t)
LBMP_Decode(int32_t encodeType, const void* source, uint32_t sourceLength, void* destination,
            uint32_t* destinationLength, LBMP_ProgressCallback progress,
            uintptr_t callbackData) {
    if (!LBMP_IsSupportedDecodeType(encodeType)) return 0;
    return transform(rotateRight, source, sourceLength, destination, destinationLength, progress,
                     callbackData);
}
