#include "crc16.h"

#include <array>
#include <cstring>

namespace lumbra {
namespace {

constexpr uint16_t kReversedPolynomial = 0x8408;

// tables[0] is the bytewise table; tables[k][i] is the CRC of byte i followed by k zero bytes,
// which lets eight input bytes be folded with eight independent lookups.
using SliceTables = std::array<std::array<uint16_t, 256>, 8>;

constexpr SliceTables makeTables() {
    SliceTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t value = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? static_cast<uint16_t>((value >> 1) ^ kReversedPolynomial)
                                : static_cast<uint16_t>(value >> 1);
        }
        tables[0][i] = value;
    }
    for (size_t k = 1; k < tables.size(); ++k) {
        for (size_t i = 0; i < 256; ++i) {
            const uint16_t previous = tables[k - 1][i];
            tables[k][i] = static_cast<uint16_t>(tables[0][previous & 0xFF] ^ (previous >> 8));
        }
    }
    return tables;
}

constexpr SliceTables kTables = makeTables();

static_assert(kTables[0][1] == 0x1189 && kTables[0][128] == 0x8408 && kTables[0][255] == 0x0F78);

inline uint16_t foldByte(uint16_t crc, std::byte b) {
    return static_cast<uint16_t>(kTables[0][(crc ^ std::to_integer<uint8_t>(b)) & 0xFF] ^
                                 (crc >> 8));
}

// A linear map of the 16-bit CRC register, as the images of its 16 unit vectors.
using RegisterMap = std::array<uint16_t, 16>;

constexpr uint16_t applyMap(const RegisterMap& map, uint16_t crc) {
    uint16_t result = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if ((crc >> bit) & 1) result = static_cast<uint16_t>(result ^ map[bit]);
    }
    return result;
}

// kZeroRuns[k] moves a register past 2^k zero bytes; lengths of B fit in 64 bits.
using ZeroRunMaps = std::array<RegisterMap, 64>;

constexpr ZeroRunMaps makeZeroRunMaps() {
    ZeroRunMaps maps{};
    for (int bit = 0; bit < 16; ++bit) {
        const uint16_t unit = static_cast<uint16_t>(1u << bit);
        maps[0][bit] = static_cast<uint16_t>(kTables[0][unit & 0xFF] ^ (unit >> 8));
    }
    for (size_t k = 1; k < maps.size(); ++k) {
        for (int bit = 0; bit < 16; ++bit) maps[k][bit] = applyMap(maps[k - 1], maps[k - 1][bit]);
    }
    return maps;
}

constexpr ZeroRunMaps kZeroRuns = makeZeroRunMaps();

}  // namespace

uint16_t crc16Concat(uint16_t crcOfA, uint16_t crcOfBFromZero, uint64_t lengthOfB) {
    uint16_t moved = crcOfA;
    for (size_t k = 0; lengthOfB != 0; ++k, lengthOfB >>= 1) {
        if (lengthOfB & 1) moved = applyMap(kZeroRuns[k], moved);
    }
    return static_cast<uint16_t>(moved ^ crcOfBFromZero);
}

uint16_t crc16TableEntry(uint8_t index) { return kTables[0][index]; }

uint16_t crc16UpdateBytewise(uint16_t crc, std::span<const std::byte> data) {
    for (std::byte b : data) crc = foldByte(crc, b);
    return crc;
}

uint16_t crc16UpdateSliced(uint16_t crc, std::span<const std::byte> data) {
    const std::byte* p = data.data();
    size_t left = data.size();
    while (left >= 8) {
        uint8_t b[8];
        std::memcpy(b, p, 8);
        const uint8_t lo = static_cast<uint8_t>(b[0] ^ (crc & 0xFF));
        const uint8_t hi = static_cast<uint8_t>(b[1] ^ (crc >> 8));
        crc = static_cast<uint16_t>(kTables[7][lo] ^ kTables[6][hi] ^ kTables[5][b[2]] ^
                                    kTables[4][b[3]] ^ kTables[3][b[4]] ^ kTables[2][b[5]] ^
                                    kTables[1][b[6]] ^ kTables[0][b[7]]);
        p += 8;
        left -= 8;
    }
    return crc16UpdateBytewise(crc, {p, left});
}

uint16_t crc16Update(uint16_t crc, std::span<const std::byte> data) {
    // Below this the folding's fixed cost (its last 16 bytes go through the table) outweighs
    // what it saves.
    constexpr size_t kFoldingPays = 128;
    static const bool folding = crc16FoldingAvailable();
    if (folding && data.size() >= kFoldingPays) return crc16UpdateFolded(crc, data);
    return crc16UpdateSliced(crc, data);
}

}  // namespace lumbra
