/*
 * Keeps the slots of one archive between calls, lays out their data and hands them to the writer.
 * Entries may be set in any order, but positions must be resolved after the last change, because
 * save refuses stale offsets.
 */
#include "manager/packer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "common/archive_format.h"
#include "manager/archive_writer.h"

namespace lumbra::manager {

bool Packer::create(int32_t kind, int32_t flag, uint32_t entryCount) {
    if (kind != archive::kKindByte || flag != archive::kFlagByte) return false;
    kind_ = kind;
    flag_ = flag;
    if (entryCount != slots_.size()) {
        slots_ = {};
        try {
            slots_.resize(entryCount);
        } catch (const std::bad_alloc&) {
            slots_ = {};
            return false;
        } catch (const std::length_error&) {
            slots_ = {};
            return false;
        }
    }
    // A repeated create with the same count skips the resize, so old records and data pointers
    // must be cleared here.
    std::fill(slots_.begin(), slots_.end(), PackerSlot{});
    dataAreaSize_ = 0;
    positionsCurrent_ = false;
    return true;
}

bool Packer::setEntry(uint32_t index, const EntryFields& fields, const void* data) {
    if (index >= slots_.size()) return false;
    slots_[index].record.assign(fields);
    slots_[index].data = data;
    positionsCurrent_ = false;
    return true;
}

void Packer::resolvePositions() {
    // Offsets count from the start of the data area. Stored sizes 20, 0 and 5 give offsets 0, 32
    // and 32 and a total of 48. The 64-bit sum keeps an overflow visible to the final check.
    uint64_t size = 0;
    for (PackerSlot& slot : slots_) {
        slot.record.setDataOffset(static_cast<uint32_t>(size));
        size += archive::paddedSize(slot.record.storedSize());
    }
    dataAreaSize_ = static_cast<uint32_t>(size);
    positionsCurrent_ = size <= UINT32_MAX;
}

bool Packer::save(std::string_view path, HashSlots& hashes) const {
    if (!positionsCurrent_) return false;
    const ArchiveHeader header{static_cast<uint8_t>(flag_), static_cast<uint8_t>(kind_),
                               dataAreaSize_, entryCount()};
    return writeArchive(path, header, slots_, hashes);
}

void Packer::destroy() {
    slots_ = {};
    positionsCurrent_ = false;
}

}  // namespace lumbra::manager
