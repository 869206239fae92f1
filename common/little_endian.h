// The byte order of every multi-byte number in archives and in Quenza data. Written with
// shifts so that it holds on any host; compilers turn these into single loads and stores.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumbra {

constexpr uint16_t loadLittleEndian16(const std::byte* p) {
    return static_cast<uint16_t>(std::to_integer<uint16_t>(p[0]) |
                                 std::to_integer<uint16_t>(p[1]) << 8);
}

constexpr uint32_t loadLittleEndian32(const std::byte* p) {
    return std::to_integer<uint32_t>(p[0]) | std::to_integer<uint32_t>(p[1]) << 8 |
           std::to_integer<uint32_t>(p[2]) << 16 | std::to_integer<uint32_t>(p[3]) << 24;
}

constexpr void storeLittleEndian16(std::byte* p, uint16_t value) {
    p[0] = static_cast<std::byte>(value);
    p[1] = static_cast<std::byte>(value >> 8);
}

constexpr void storeLittleEndian32(std::byte* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>(value >> (8 * i));
}

}  // namespace lumbra
