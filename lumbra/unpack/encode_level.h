// Finding the compression level an entry was packed with, which the archive does not record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lumbra/plugin.h"
#include "reader/byte_buffer.h"

namespace lumbra::cli {

// The levels the pairs declare for one encode type, in table order, each once.
std::vector<int32_t> levelsOf(std::span<const LBMP_EncodePair> pairs, int32_t encodeType);

// The scratch that reproducingLevel needs for contents of decodedSize bytes: the encode buffer
// of its largest try.
uint64_t reproducingLevelScratchSize(int32_t encodeType, std::span<const int32_t> levels, uint32_t decodedSize);

// The first of the levels at which the loaded plug-ins, asked through the any index as the
// packing tool asks them, encode `decoded` to exactly `stored`; nullopt when none does (data
// from another encoder) or the plug-ins refuse. Each try costs one encode of the contents.
std::optional<int32_t> reproducingLevel(int32_t encodeType, std::span<const int32_t> levels,
                                        std::span<const std::byte> decoded,
                                        std::span<const std::byte> stored);
// The same, encoding into scratch, whose memory serves where it is large enough.
std::optional<int32_t> reproducingLevel(int32_t encodeType, std::span<const int32_t> levels,
                                        std::span<const std::byte> decoded,
                                        std::span<const std::byte> stored, archive::ByteBuffer& scratch);

}  // namespace lumbra::cli
