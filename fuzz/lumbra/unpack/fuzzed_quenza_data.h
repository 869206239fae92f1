// Quenza data that a fuzz input spells item by item: literals, and matches in every form the
// format allows (long forms of short lengths and offsets, zero lengths, overlapping copies),
// which the shipped encoder does not write. The decoded bytes come from following the items
// as they are made, not from a decoder.
#pragma once

#include <cstddef>
#include <vector>

#include "fuzz/lumbra/unpack/fuzz_input.h"

namespace lumbra::fuzz {

struct QuenzaData {
    std::vector<std::byte> encoded;
    std::vector<std::byte> decoded;
};

// Reads items until the script ends; the decoded bytes stay within maxDecoded. No match
// reaches before the first byte, and none of length 0 comes after the last byte is made (a
// decoder stops there and would find data left over).
QuenzaData quenzaDataFromScript(FuzzInput script, size_t maxDecoded);

}  // namespace lumbra::fuzz
