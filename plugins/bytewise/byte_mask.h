// The one transform of the bytewise codecs, Store (mask 0x00) and Not (mask 0xFF): every byte
// XOR-ed with the mask, which is its own inverse, so encoding and decoding are the same.
// Shared by the plug-ins and the reader library so that both decode alike.
#pragma once

#include <cstddef>
#include <span>

namespace lumbra::bytewise {

// destination holds at least source.size() bytes and may be source itself.
inline void applyByteMask(std::span<const std::byte> source, std::byte* destination, std::byte mask) {
    // Index-wise so that source and destination may be the same buffer; the compiler widens
    // this loop to vector steps. A copy onto itself has nothing to do: a build stores files
    // in place this way, and the pass would touch every byte for nothing.
    const std::byte* in = source.data();
    if (mask == std::byte{0} && in == destination) return;
    for (size_t i = 0; i < source.size(); ++i) destination[i] = in[i] ^ mask;
}

}  // namespace lumbra::bytewise
