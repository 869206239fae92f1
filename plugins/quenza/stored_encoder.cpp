/*
 * Computes the exact output size first and compares it with the destination once, so the copy loop
 * can write group after group without further bounds checks.
 */
#include "plugins/quenza/stored_encoder.h"

#include <algorithm>
#include <cstring>

#include "plugins/quenza/quenza_format.h"

namespace lumbra::quenza {

uint64_t storedLength(uint64_t sourceLength) {
    const uint64_t tail = sourceLength % kItemsPerGroup;
    // A partial group still needs a whole flag word: 70 bytes give 2 * 36 + 6 + 4 = 82, while 64
    // give just 72.
    return sourceLength / kItemsPerGroup * kBoundBytesPerGroup + (tail ? tail + kFlagWordSize : 0);
}

Result encodeStored(std::span<const std::byte> source, std::span<std::byte> destination,
                    const plugin::Progress& progress) {
    const uint64_t outputLength = storedLength(source.size());
    if (destination.size() < outputLength) return {Outcome::noRoom, 0};
    const auto sourceLength = static_cast<uint32_t>(source.size());
    std::byte* out = destination.data();
    for (uint32_t start = 0; start < sourceLength; start += kItemsPerGroup) {
        // Group starts hit every multiple of the interval because 8192 is divisible by 32.
        if (start % kProgressInterval == 0 && !progress.report(start, sourceLength)) {
            return {Outcome::cancelled, 0};
        }
        const uint32_t count = std::min(kItemsPerGroup, sourceLength - start);
        std::memset(out, 0, kFlagWordSize);
        std::memcpy(out + kFlagWordSize, source.data() + start, count);
        out += kFlagWordSize + count;
    }
    return {Outcome::done, static_cast<uint32_t>(outputLength)};
}

}  // namespace lumbra::quenza
