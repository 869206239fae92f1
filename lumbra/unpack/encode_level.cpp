/*
 * Finds a level by trial: the decoded contents are encoded at one candidate after another until
 * the result equals the stored bytes. levelsOf draws the candidates from the plug-ins' pairs, and
 * reproducingLevel hands each to encodesTo, which sizes the buffer through encodeCapacity. The
 * tries share one scratch buffer, so its contents after a call belong to the last try and are not
 * a result.
 */
#include "lumbra/unpack/encode_level.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lumbra/manager.h"
#include "reader/byte_buffer.h"

namespace lumbra::cli {
namespace {

// The encode buffer a try at the level needs; nullopt when the plug-ins do not say.
std::optional<uint32_t> encodeCapacity(int32_t encodeType, int32_t level, uint32_t decodedLength) {
    uint32_t capacity = 0;
    if (LBA_GetMaximumEncodedLength(LBA_ANY_PLUGIN, encodeType, level, decodedLength, &capacity) == 0) {
        return std::nullopt;
    }
    return capacity;
}

bool encodesTo(int32_t encodeType, int32_t level, std::span<const std::byte> decoded,
               std::span<const std::byte> stored, archive::ByteBuffer& encoded) {
    const auto decodedLength = static_cast<uint32_t>(decoded.size());
    const std::optional<uint32_t> found = encodeCapacity(encodeType, level, decodedLength);
    // A buffer limit below the stored size rules out a match, so the level is passed over without
    // the cost of an encode.
    if (!found || *found < stored.size()) return false;
    const uint32_t capacity = *found;
    encoded.clear();  // the encode writes what is read back; a larger buffer carries nothing over
    try {
        archive::resizeInMemory(encoded, capacity);
    } catch (const std::bad_alloc&) {
        // Too little memory counts as no match at this level; a later level with a smaller buffer
        // can still succeed.
        return false;
    }
    // Goes in as the room in the buffer and is read afterwards as the encoded length.
    uint32_t length = capacity;
    if (LBA_Encode(LBA_ANY_PLUGIN, encodeType, level, decoded.data(), decodedLength,
                   encoded.data(), &length, nullptr, 0) == 0) {
        return false;
    }
    // memcmp, which the standard algorithms leave for a byte loop on span iterators: the stored
    // bytes of every entry are compared.
    const size_t size = std::min<size_t>(length, capacity);
    // Sizes are compared first, so memcmp stays within both buffers; size 0 skips it, as an empty
    // buffer's pointer may be null.
    return size == stored.size() && (size == 0 || std::memcmp(encoded.data(), stored.data(), size) == 0);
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

uint64_t reproducingLevelScratchSize(int32_t encodeType, std::span<const int32_t> levels, uint32_t decodedSize) {
    uint64_t most = 0;
    for (const int32_t level : levels) {
        // The tries take turns in one buffer, so the largest counts, not the sum: 100, 300 and 200
        // give 300. A level without an answer adds 0.
        most = std::max<uint64_t>(most, encodeCapacity(encodeType, level, decodedSize).value_or(0));
    }
    return most;
}

std::optional<int32_t> reproducingLevel(int32_t encodeType, std::span<const int32_t> levels,
                                        std::span<const std::byte> decoded,
                                        std::span<const std::byte> stored) {
    archive::ByteBuffer scratch;
    return reproducingLevel(encodeType, levels, decoded, stored, scratch);
}

std::optional<int32_t> reproducingLevel(int32_t encodeType, std::span<const int32_t> levels,
                                        std::span<const std::byte> decoded,
                                        std::span<const std::byte> stored, archive::ByteBuffer& scratch) {
    for (const int32_t level : levels) {
        if (encodesTo(encodeType, level, decoded, stored, scratch)) return level;
    }
    return std::nullopt;
}

}  // namespace lumbra::cli
