#include "lumbra/plugins/plugin_decoders.h"

#include <cstdint>
#include <limits>

#include "lumbra/manager.h"

namespace lumbra::cli {
namespace {

// The plug-ins report the decoded length by walking the data; decoding is tried only when it is
// the size the caller holds, so that no codec writes past the buffer.
int decodeThroughPlugins(void*, int32_t type, const void* stored, size_t storedSize,
                         void* decoded, size_t decodedSize) {
    constexpr size_t kMax = std::numeric_limits<uint32_t>::max();
    if (storedSize > kMax || decodedSize > kMax) return 1;
    const auto storedLength = static_cast<uint32_t>(storedSize);
    uint32_t length = 0;
    if (LBA_GetDecodedLength(LBA_ANY_PLUGIN, type, stored, storedLength, &length) == 0 ||
        length != decodedSize) {
        return 1;
    }
    uint32_t written = length;
    if (LBA_Decode(LBA_ANY_PLUGIN, type, stored, storedLength, decoded, &written, nullptr, 0) == 0 ||
        written != decodedSize) {
        return 1;
    }
    return 0;
}

}  // namespace

void usePluginDecoders(archive::DecoderTable& decoders) {
    for (int32_t type = 0; type < archive::DecoderTable::kTypes; ++type) {
        const auto slot = static_cast<uint8_t>(type);
        if (LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, type) != 0) {
            decoders.set(slot, {decodeThroughPlugins, nullptr});
        } else {
            decoders.remove(slot);
        }
    }
}

}  // namespace lumbra::cli
