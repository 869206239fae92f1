// LBP_: the archive packer.
#include <cstring>

#include "lumbra/manager.h"
#include "manager/hash_slots.h"
#include "manager/packer.h"

using lumbra::manager::packer;

// Starts the packer sequence: create, set the entries, resolve positions, save. Creating again
// discards the entries set so far.
LUMBRA_API(int32_t) LBP_CreatePacker(int32_t kind, int32_t flag, uint32_t entryCount) {
    return packer().create(kind, flag, entryCount) ? 1 : 0;
}

// The data pointer is stored, not its contents, so the caller's bytes must stay readable and
// unchanged until the save has finished. A null pointer is accepted here, but the save fails if
// the stored size is not zero.
LUMBRA_API(int32_t)
LBP_SetPackingInfoA(uint32_t index, const char* name, const char* extension,
                    uint32_t decodedSize, uint32_t storedSize, int32_t encodeType,
                    int32_t crcFlag, uint32_t crc, const LB_FileTime* lastWriteTime,
                    const void* data) {
    // A missing name or time is a broken call; refusing it beats reading through null.
    if (name == nullptr || extension == nullptr || lastWriteTime == nullptr) return 0;
    const LB_FileTime time = *lastWriteTime;
    const lumbra::manager::EntryFields fields{
        {name, strnlen(name, lumbra::archive::kNameSize)},
        {extension, strnlen(extension, lumbra::archive::kExtensionSize)},
        decodedSize,
        storedSize,
        static_cast<uint8_t>(encodeType),
        static_cast<uint8_t>(crcFlag),
        static_cast<uint16_t>(crc),
        time.low,
        time.high};
    return packer().setEntry(index, fields, data) ? 1 : 0;
}

LUMBRA_API(void) LBP_ResolvePosition(void) { packer().resolvePositions(); }

LUMBRA_API(int32_t) LBP_SaveToFileA(const char* path) {
    if (path == nullptr) return 0;
    return packer().save(path, lumbra::manager::hashSlots()) ? 1 : 0;
}

LUMBRA_API(void) LBP_DestroyPacker(void) { packer().destroy(); }
