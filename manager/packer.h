// The process's one archive packer: a fixed number of entry slots, filled by the caller, placed
// at 16-byte boundaries and written as one archive.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "manager/entry_record.h"
#include "manager/hash_slots.h"

namespace lumbra::manager {

struct PackerSlot {
    EntryRecord record;
    const void* data = nullptr;  // the caller's stored bytes; never owned or copied
};

class Packer {
public:
    // False for a kind other than 3 or a flag other than 0 (nothing changes), or when the slots
    // cannot be allocated (the packer is left empty).
    bool create(int32_t kind, int32_t flag, uint32_t entryCount);

    // False for an index at or beyond the entry count.
    bool setEntry(uint32_t index, const EntryFields& fields, const void* data);

    void resolvePositions();

    // False, writing nothing, unless the positions were resolved for the slots as they are now:
    // a slot set after the last resolve would go out with offsets that miss its data.
    bool save(std::string_view path, HashSlots& hashes) const;

    void destroy();

    uint32_t entryCount() const { return static_cast<uint32_t>(slots_.size()); }
    uint32_t dataAreaSize() const { return dataAreaSize_; }

private:
    int32_t kind_ = 0;
    int32_t flag_ = 0;
    std::vector<PackerSlot> slots_;
    uint32_t dataAreaSize_ = 0;
    // Set only by a resolve whose data area fits the 32-bit size above (it wraps at 4 GiB);
    // anything that changes the slots afterwards clears it.
    bool positionsCurrent_ = false;
};

Packer& packer();

}  // namespace lumbra::manager
