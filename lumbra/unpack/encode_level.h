// Finding the compression level an entry was packed with, which the archive does not record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lumbra/plugin.h"

namespace lumbra::cli {

// The levels the pairs declare for one encode type, in table order, each once.
std::vector<int32_t> levelsOf(std::span<const LBMP_EncodePair> pairs, int32_t encodeType);

// The first of the levels at which the loaded plug-ins, asked through the any index as the
// packing tool asks them, encode `decoded` to exactly `stored`; nullopt when none does (data
// from another encoder) or the plug-ins refuse. Each try costs one encode of the contents.
std::optional<int32_t> reproducingLevel(int32_t encodeType, std::span<const int32_t> levels,
                                        std::span<const std::byte> decoded,
                                        std::span<const std::byte> stored);

}  // namespace lumbra::cli
