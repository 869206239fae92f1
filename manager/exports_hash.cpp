// LBH_: CRC-16 hash slots.
#include "lumbra/manager.h"
#include "manager/hash_slots.h"

using lumbra::manager::HashSlots;
using lumbra::manager::hashSlots;

// Slot 1 is accepted too, but a packer save restarts it once its file is created, losing a value
// built there.
LUMBRA_API(int32_t) LBH_InitHashValue(uint32_t slot) {
    if (!HashSlots::isValid(slot)) return 0;
    hashSlots().reset(slot);
    return 1;
}

LUMBRA_API(int32_t) LBH_ComputeHash(uint32_t slot, const void* data, uint32_t length) {
    if (!HashSlots::isValid(slot)) return 0;
    // Tested before the pointer, so null with length 0 succeeds and leaves the running value
    // alone.
    if (length == 0) return 1;
    if (data == nullptr) return 0;
    hashSlots().fold(slot, {static_cast<const std::byte*>(data), length});
    return 1;
}

LUMBRA_API(int32_t) LBH_GetHashValue(uint32_t slot, uint16_t* result) {
    if (!HashSlots::isValid(slot) || result == nullptr) return 0;
    *result = hashSlots().value(slot);
    return 1;
}
