// The codec of the bytewise plug-ins (Store and Not): every byte XOR-ed with one constant
// mask, which is its own inverse, so encoding and decoding are the same transform. The
// plug-in's bytewise_traits.h, found on its include path, supplies the mask and the tables.
#include "bytewise_traits.h"
#include "plugins/bytewise/byte_mask.h"
#include "plugins/common/codec.h"

namespace lumbra::plugin {
namespace {

using bytewise::kByteMask;

int32_t transform(std::span<const std::byte> source, std::byte* destination,
                  uint32_t& destinationLength, const Progress& progress) {
    const auto length = static_cast<uint32_t>(source.size());
    if (destinationLength < length) return 0;
    if (!progress.report(0, length)) return 0;
    ::lumbra::bytewise::applyByteMask(source, destination, std::byte{kByteMask});
    destinationLength = length;
    return progress.report(length, length) ? 1 : 0;
}

}  // namespace

const CodecDescription kCodec{bytewise::kEncodePairs, bytewise::kDecodeTypes,
                              bytewise::kStableFlag};

std::optional<uint32_t> maximumEncodedLength(int32_t, int32_t, uint32_t sourceLength) {
    return sourceLength;
}

int32_t encode(const EncodeCall& call) {
    return transform(call.source, call.destination, call.destinationLength, call.progress);
}

int32_t decodedLength(int32_t, const std::byte*, uint32_t sourceLength, uint32_t& length) {
    length = sourceLength;
    return 1;
}

int32_t decode(const DecodeCall& call) {
    return transform(call.source, call.destination, call.destinationLength, call.progress);
}

}  // namespace lumbra::plugin
