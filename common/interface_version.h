// Packing and reading the 32-bit interface version word that the manager and every plug-in
// use to describe (and accept) an interface. Shared so that both sides pack it identically.
#pragma once

#include <cstdint>
#include <optional>

namespace lumbra {

struct InterfaceVersionFields {
    uint32_t interfaceNumber;  // counted from 0
    uint32_t stable;           // 1 stable build, 0 test build
    uint32_t year;
    uint32_t month;
    uint32_t day;
    uint32_t revision;  // counted from 0
};

// nullopt when a field does not fit its bits; month and day are not checked against a calendar.
constexpr std::optional<uint32_t> packInterfaceVersion(const InterfaceVersionFields& f) {
    if (f.interfaceNumber > 63 || f.stable > 1 || f.year > 4095 || f.month > 15 || f.day > 31 ||
        f.revision > 7) {
        return std::nullopt;
    }
    return (((((f.interfaceNumber * 2 + f.stable) * 4096 + f.year) * 16 + f.month) * 32 + f.day) *
                8 +
            f.revision);
}

constexpr uint32_t interfaceNumberOf(uint32_t word) { return (word >> 25) & 0x3F; }

constexpr InterfaceVersionFields unpackInterfaceVersion(uint32_t word) {
    return {interfaceNumberOf(word), (word >> 24) & 1, (word >> 12) & 0xFFF, (word >> 8) & 0xF,
            (word >> 3) & 0x1F, word & 7};
}

// The C-boundary shape of a "make" function: fails without touching the cell.
inline int32_t storeInterfaceVersion(uint32_t* result, const InterfaceVersionFields& fields) {
    if (result == nullptr) return 0;
    const auto word = packInterfaceVersion(fields);
    if (!word) return 0;
    *result = *word;
    return 1;
}

}  // namespace lumbra
