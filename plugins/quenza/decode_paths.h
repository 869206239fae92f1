// The decoder's fast loop over whole groups, built once for each way of DecodePath from the
// one template of group_decoder.h, and the choice among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/quenza/decode_output.h"
#include "plugins/quenza/decoder.h"
#include "plugins/quenza/item_reader.h"

namespace lumbra::quenza {

// Decodes whole groups from the reader's position on, up to the report point stop; see
// groups::decodeWholeGroups.
using WholeGroupsDecoder = void (*)(std::span<const std::byte> data, ItemReader& reader,
                                    uint64_t stop, DecodeOutput& output);

// The loop of an available path.
WholeGroupsDecoder wholeGroupsDecoderFor(DecodePath path);

}  // namespace lumbra::quenza
