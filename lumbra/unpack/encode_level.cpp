#include "lumbra/unpack/encode_level.h"

#include <algorithm>
#include <new>

#include "lumbra/manager.h"
#include "reader/byte_buffer.h"

namespace lumbra::cli {
namespace {

bool encodesTo(int32_t encodeType, int32_t level, std::span<const std::byte> decoded,
               std::span<const std::byte> stored) {
    const auto decodedLength = static_cast<uint32_t>(decoded.size());
    uint32_t capacity = 0;
    if (LBA_GetMaximumEncodedLength(LBA_ANY_PLUGIN, encodeType, level, decodedLength, &capacity) ==
            0 ||
        capacity < stored.size()) {
        return false;
    }
    std::vector<std::byte> encoded;
    try {
        archive::resizeInMemory(encoded, capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t length = capacity;
    if (LBA_Encode(LBA_ANY_PLUGIN, encodeType, level, decoded.data(), decodedLength,
                   encoded.data(), &length, nullptr, 0) == 0) {
        return false;
    }
    return std::ranges::equal(std::span(encoded).first(std::min<size_t>(length, capacity)), stored);
}

}  // namespace

std::vector<int32_t> levelsOf(std::span<const LBMP_EncodePair> pairs, int32_t encodeType) {
    std::vector<int32_t> levels;
    for (const auto& pair : pairs) {
        if (pair.encodeType == encodeType && std::ranges::find(levels, pair.level) == levels.end()) {
            levels.push_back(pair.level);
        }
    }
    return levels;
}

std::optional<int32_t> reproducingLevel(int32_t encodeType, std::span<const int32_t> levels,
                                        std::span<const std::byte> decoded,
                                        std::span<const std::byte> stored) {
    for (const int32_t level : levels) {
        if (encodesTo(encodeType, level, decoded, stored)) return level;
    }
    return std::nullopt;
}

}  // namespace lumbra::cli
