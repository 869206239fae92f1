// QuenzaEncode: the Quenza codec behind the shared plug-in exports. Encode type 1 at level 0
// (stored groups) and level 5 (search); the decoder reads both.
#include <optional>

#include "plugins/common/codec.h"
#include "plugins/quenza/decoder.h"
#include "plugins/quenza/quenza_format.h"
#include "plugins/quenza/search_encoder.h"
#include "plugins/quenza/stored_encoder.h"

namespace lumbra::plugin {
namespace {

constexpr int32_t kStoredLevel = 0;
constexpr LBMP_EncodePair kEncodePairs[] = {{LB_ENCODE_QUENZA, kStoredLevel},
                                            {LB_ENCODE_QUENZA, 5}};
constexpr int32_t kDecodeTypes[] = {LB_ENCODE_QUENZA};

// A test build: the stable flag of the version word is 0.
constexpr uint32_t kStableFlag = 0;

// Sources of 1 or 2 bytes have nothing to search in.
constexpr uint32_t kShortestSearchedSource = 3;

// The length cell receives the output length, and then the caller hears the final report.
int32_t finish(const quenza::Result& result, uint32_t& lengthCell, uint32_t total,
               const Progress& progress) {
    if (!result.ok()) return 0;
    lengthCell = result.length;
    return progress.report(total, total) ? 1 : 0;
}

}  // namespace

const CodecDescription kCodec{kEncodePairs, kDecodeTypes, kStableFlag};

std::optional<uint32_t> maximumEncodedLength(int32_t, int32_t, uint32_t sourceLength) {
    // Rounded up to whole groups of 32 literals; refused where that no longer fits 32 bits
    // rather than handing out a bound that has wrapped.
    const uint64_t groups = (uint64_t{sourceLength} + quenza::kItemsPerGroup - 1) /
                            quenza::kItemsPerGroup;
    const uint64_t bound = groups * quenza::kBoundBytesPerGroup;
    if (bound > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(bound);
}

int32_t encode(const EncodeCall& call) {
    const std::span destination(call.destination, call.destinationLength);
    const quenza::Result result =
        call.level == kStoredLevel || call.source.size() < kShortestSearchedSource
            ? quenza::encodeStored(call.source, destination, call.progress)
            : quenza::encodeSearch<quenza::ChainMatchFinder>(call.source, destination,
                                                             call.progress);
    return finish(result, call.destinationLength, static_cast<uint32_t>(call.source.size()),
                  call.progress);
}

int32_t decodedLength(int32_t, const std::byte* source, uint32_t sourceLength,
                      uint32_t& decodedLength) {
    if (source == nullptr) return 0;
    const quenza::Result result = quenza::measureDecodedLength({source, sourceLength});
    decodedLength = result.length;  // also the partial count of data that is not well formed
    return result.ok() ? 1 : 0;
}

int32_t decode(const DecodeCall& call) {
    const quenza::Outcome outcome = quenza::decode(
        call.source, {call.destination, call.destinationLength}, call.progress);
    // On success the cell keeps the expected length, which is the number of bytes written.
    const uint32_t total = static_cast<uint32_t>(call.source.size());
    return outcome == quenza::Outcome::done && call.progress.report(total, total) ? 1 : 0;
}

}  // namespace lumbra::plugin
