// What each codec plug-in supplies to the shared plug-in exports (plugin_exports.cpp).
//
// The exports apply the rules that every plug-in shares (type test first, null length cell,
// empty source, null buffers) and call these hooks only for requests that passed them:
// a supported type, a non-null length cell and a source length above 0. Each plug-in library
// links plugin_exports.cpp with exactly one definition of everything declared here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "lumbra/plugin.h"

namespace lumbra::plugin {

// The caller's progress callback; an absent one lets everything go on.
class Progress {
public:
    Progress(LBMP_ProgressCallback callback, uintptr_t data) : callback_(callback), data_(data) {}

    bool enabled() const { return callback_ != nullptr; }

    // False when the caller asked to stop.
    bool report(uint32_t position, uint32_t total) const {
        return callback_ == nullptr || callback_(data_, position, total) != 0;
    }

private:
    LBMP_ProgressCallback callback_;
    uintptr_t data_;
};

struct CodecDescription {
    std::span<const LBMP_EncodePair> encodePairs;
    std::span<const int32_t> decodeTypes;
    uint32_t stableFlag;  // of the plug-in's interface version word
};

extern const CodecDescription kCodec;

// Encode call with a declared pair, source non-empty and both buffers non-null.
struct EncodeCall {
    int32_t encodeType;
    int32_t level;
    std::span<const std::byte> source;
    std::byte* destination;
    uint32_t& destinationLength;  // capacity in, bytes written out (only on success)
    Progress progress;
};

// Decode call with a declared type, source non-empty and both buffers non-null.
struct DecodeCall {
    int32_t encodeType;
    std::span<const std::byte> source;
    std::byte* destination;
    uint32_t& destinationLength;  // capacity or exact length in (codec-defined), written out
    Progress progress;
};

// nullopt when the bound does not fit 32 bits (the export then fails).
std::optional<uint32_t> maximumEncodedLength(int32_t encodeType, int32_t level,
                                             uint32_t sourceLength);
int32_t encode(const EncodeCall& call);
// source may be null here: codecs that need not read it answer without it.
int32_t decodedLength(int32_t encodeType, const std::byte* source, uint32_t sourceLength,
                      uint32_t& decodedLength);
int32_t decode(const DecodeCall& call);

}  // namespace lumbra::plugin
