/*
 * The LumbraManager library: interface version word (LB_), codec plug-in registry and
 * dispatch (LBA_), CRC-16 hash slots (LBH_) and the archive packer (LBP_).
 *
 * The registry, the packer and the two hash slots are process-wide objects without a lock.
 * Threads: the packer (LBP_) and the hash slots (LBH_) are used from one thread at a time, and
 * one build runs at a time per process. The codec requests (LBA_IsSupportedEncodeType,
 * LBA_GetMaximumEncodedLength, LBA_Encode, LBA_IsSupportedDecodeType, LBA_GetDecodedLength,
 * LBA_Decode, and the table and version queries) may run on many threads at once, on
 * different buffers, as long as no LBA_LoadPluginW or LBA_UnloadPlugin runs meanwhile or
 * between a request and the use of what it handed out; those two need every other call to
 * have returned.
 * Every function with a result returns nonzero on success and 0 on failure; nothing is shown,
 * logged or thrown.
 */
#ifndef LUMBRA_MANAGER_H
#define LUMBRA_MANAGER_H

#include "abi.h"
#include "plugin.h"

/* The plug-in index that asks every loaded plug-in in load order (any value >= 0x7FFFFFFF). */
#define LBA_ANY_PLUGIN ((uint32_t)0xFFFFFFFFu)

/* The 64-bit last-write time of a file (100 ns units since 1601-01-01 UTC), low half first. */
typedef struct LB_FileTime {
    uint32_t low;
    uint32_t high;
} LB_FileTime;

/* ==== LB_: the manager's own interface version word ========================================
 * Same layout and range rules as LBMP_MakeInterfaceVersion. The manager reports interface
 * number 2 (test build, 2008-03-30, revision 0: 0x047D83F0) and accepts interface number 2. */

/* Stores the manager's word. Fails only for a null result. */
LUMBRA_API(int32_t) LB_GetInterfaceVersion(uint32_t* result, uint32_t reserved);

/* 1 when bits 25-30 of word hold 2; no other bit is looked at. */
LUMBRA_API(int32_t) LB_VerifyInterfaceVersion(uint32_t word, uint32_t reserved);

/* Packs the fields; fails, leaving *result untouched, for a null result or a field out of
 * range (interface > 63, stable > 1, year > 4095, month > 15, day > 31, revision > 7). */
LUMBRA_API(int32_t)
LB_MakeInterfaceVersion(uint32_t* result, uint32_t reserved, uint32_t interfaceNumber,
                        uint32_t stable, uint32_t year, uint32_t month, uint32_t day,
                        uint32_t revision);

/* ==== LBA_: plug-in registry and dispatch ==================================================
 * Plug-in index: a value below 0x7FFFFFFF names the plug-in at that load position; any larger
 * value (LBA_ANY_PLUGIN, -1) is the any index, meaningful only for the eight codec functions.
 * Pointers handed out (names, tables) stay valid until the next LBA_LoadPluginW or
 * LBA_UnloadPlugin. */

/* Unloads everything, then loads every acceptable "*.dll" in directory, in listing order.
 * directory is a prefix: empty, or ending in "/" or "\". Returns 0 when no file matches (also
 * for a missing directory) or the aggregated tables cannot be built (everything unloaded);
 * 1 otherwise, even when no plug-in was accepted. A file that does not load, lacks one of the
 * eleven functions, refuses interface number 0 or refuses its tables is skipped silently. */
LUMBRA_API(int32_t) LBA_LoadPluginW(const LB_WCHAR* directory);

/* Releases every plug-in in load order and the aggregated tables. Always returns 1. */
LUMBRA_API(int32_t) LBA_UnloadPlugin(void);

/* Stores the number of loaded plug-ins. Fails only for a null count. */
LUMBRA_API(int32_t) LBA_GetPluginCount(uint32_t* count);

/* Stores the address of the registry's copy of the plug-in's file name (no directory, at most
 * 259 code units, zero-terminated). Fails for a null name or an index that names no plug-in. */
LUMBRA_API(int32_t) LBA_GetPluginNameW(uint32_t index, const LB_WCHAR** name);

/* Forward to the plug-in's LBMP_ version functions; fail for an index that names no plug-in
 * (the any index included). */
LUMBRA_API(int32_t) LBA_GetInterfaceVersion(uint32_t index, uint32_t* result, uint32_t reserved);
LUMBRA_API(int32_t) LBA_VerifyInterfaceVersion(uint32_t index, uint32_t word, uint32_t reserved);
LUMBRA_API(int32_t)
LBA_MakeInterfaceVersion(uint32_t index, uint32_t* result, uint32_t reserved,
                         uint32_t interfaceNumber, uint32_t stable, uint32_t year,
                         uint32_t month, uint32_t day, uint32_t revision);

/*
 * Codec functions: the plug-in index, then exactly the arguments of the LBMP_ function of the
 * same name, passed on unchanged.
 *  - Index mode: 0 without calling anything when the index names no plug-in; otherwise the
 *    plug-in's result.
 *  - Any mode, request functions: plug-ins are called in load order until one returns nonzero
 *    (result 1); 0 when all refuse or none is loaded.
 *  - Any mode, table functions: the aggregated table of all plug-ins in load order (null and a
 *    count of 0 when empty); always 1. Either out pointer may be null.
 */
LUMBRA_API(int32_t)
LBA_GetSupportedEncodeType(uint32_t index, const LBMP_EncodePair** table, uint32_t* count);
LUMBRA_API(int32_t) LBA_IsSupportedEncodeType(uint32_t index, int32_t encodeType, int32_t level);
LUMBRA_API(int32_t)
LBA_GetMaximumEncodedLength(uint32_t index, int32_t encodeType, int32_t level,
                            uint32_t sourceLength, uint32_t* maximumLength);
LUMBRA_API(int32_t)
LBA_Encode(uint32_t index, int32_t encodeType, int32_t level, const void* source,
           uint32_t sourceLength, void* destination, uint32_t* destinationLength,
           LBMP_ProgressCallback progress, uintptr_t callbackData);
LUMBRA_API(int32_t)
LBA_GetSupportedDecodeType(uint32_t index, const int32_t** table, uint32_t* count);
LUMBRA_API(int32_t) LBA_IsSupportedDecodeType(uint32_t index, int32_t encodeType);
LUMBRA_API(int32_t)
LBA_GetDecodedLength(uint32_t index, int32_t encodeType, const void* source,
                     uint32_t sourceLength, uint32_t* decodedLength);
LUMBRA_API(int32_t)
LBA_Decode(uint32_t index, int32_t encodeType, const void* source, uint32_t sourceLength,
           void* destination, uint32_t* destinationLength, LBMP_ProgressCallback progress,
           uintptr_t callbackData);

/* ==== LBH_: CRC-16/MCRF4XX hash slots =======================================================
 * Two process-wide running values, slots 0 and 1, both 0xFFFF at load. Poly 0x1021 reflected,
 * init 0xFFFF, no final XOR: "123456789" gives 0x6F91. Slot 1 is overwritten by every
 * LBP_SaveToFileA; callers use slot 0. A slot of 2 or more fails. */

/* Sets the slot to 0xFFFF. */
LUMBRA_API(int32_t) LBH_InitHashValue(uint32_t slot);

/* Folds length bytes into the slot; pieces of any size give the same result as one piece.
 * A null data with length > 0 fails and changes nothing; length 0 always succeeds. */
LUMBRA_API(int32_t) LBH_ComputeHash(uint32_t slot, const void* data, uint32_t length);

/* Stores the slot's value; reading does not change it. Fails for a null result. */
LUMBRA_API(int32_t) LBH_GetHashValue(uint32_t slot, uint16_t* result);

/* ==== LBP_: the archive packer ==============================================================
 * Archive layout (little-endian): "Lumbra", flag byte 0, kind byte 3, data-area size (u32),
 * entry count (u32); the data area (each entry's stored bytes zero-filled to a multiple of
 * 16); one 48-byte record per entry; the CRC-16 of everything before it (u16).
 * Calling order: Create, SetPackingInfoA for each slot, ResolvePosition, SaveToFileA, Destroy.
 * The packer keeps the callers' data pointers without copying: every buffer must stay alive and
 * unchanged until LBP_SaveToFileA has returned. */

/* Prepares entryCount zero-filled slots. kind must be 3 and flag 0, else 0 with nothing
 * changed. Fails, leaving the packer empty, when the slots cannot be allocated. */
LUMBRA_API(int32_t) LBP_CreatePacker(int32_t kind, int32_t flag, uint32_t entryCount);

/* Fills slot index. name and extension are cut to 21 and 3 bytes (8-bit, caller's code page);
 * encodeType and crcFlag keep their low 8 bits, crc its low 16 bits; lastWriteTime is copied;
 * data is kept, not read, and may be null only when storedSize is 0. Fails for an index at or
 * beyond the entry count. Nothing else is validated. */
LUMBRA_API(int32_t)
LBP_SetPackingInfoA(uint32_t index, const char* name, const char* extension,
                    uint32_t decodedSize, uint32_t storedSize, int32_t encodeType,
                    int32_t crcFlag, uint32_t crc, const LB_FileTime* lastWriteTime,
                    const void* data);

/* Gives each slot its data offset (16-byte aligned) and sets the data-area size. */
LUMBRA_API(void) LBP_ResolvePosition(void);

/* Writes the archive to path (8-bit, caller's code page). The file appears complete or not at
 * all: the bytes go to a temporary file beside it that replaces the target only once written
 * and closed. Returns 0, leaving any existing file untouched, when the file cannot be created,
 * LBP_ResolvePosition has not run since the slots last changed (create, set or destroy), a slot
 * with stored bytes has no data, the data area would reach 4 GiB, or a write or close fails. On success hash slot 1 holds the archive's CRC; it is unchanged when the file cannot
 * be created. */
LUMBRA_API(int32_t) LBP_SaveToFileA(const char* path);

/* Releases the slots; entry data buffers are not touched. */
LUMBRA_API(void) LBP_DestroyPacker(void);

#endif
