// Stored-group mode: the source copied as Quenza data made only of literals, 32 to a group
// behind a zero flag word. Nothing is compressed, but every Quenza reader decodes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/common/codec.h"
#include "plugins/quenza/quenza_result.h"

namespace lumbra::quenza {

// The exact output size for a source of sourceLength bytes.
uint64_t storedLength(uint64_t sourceLength);

// Fails with noRoom before writing anything when destination is smaller than storedLength.
// Reports progress before each group that starts at a multiple of the progress interval; the
// final report (source length) is the caller's.
Result encodeStored(std::span<const std::byte> source, std::span<std::byte> destination,
                    const plugin::Progress& progress);

}  // namespace lumbra::quenza
