// The two process-wide CRC-16 running values. Slot 0 serves callers, slot 1 the archive writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/crc16.h"

namespace lumbra::manager {

class HashSlots {
public:
    static constexpr uint32_t kCount = 2;
    static constexpr uint32_t kArchiveSlot = 1;

    static bool isValid(uint32_t slot) { return slot < kCount; }

    void reset(uint32_t slot) { values_[slot] = kCrc16Initial; }
    void fold(uint32_t slot, std::span<const std::byte> data) {
        values_[slot] = crc16Update(values_[slot], data);
    }
    uint16_t value(uint32_t slot) const { return values_[slot]; }

private:
    std::array<uint16_t, kCount> values_{kCrc16Initial, kCrc16Initial};
};

HashSlots& hashSlots();

}  // namespace lumbra::manager
