/*
 * The codec plug-in interface.
 *
 * A codec plug-in is a shared library named "<Name>.dll" (on every target) that exports the
 * eleven LBMP_ functions below by name. The manager library finds plug-ins in its plug-in
 * directory, binds the eleven functions, and keeps a plug-in only when all of them exist, it
 * accepts interface number 0 and it reports both of its type tables.
 *
 * General rules that every plug-in follows:
 *  - Every function returns 1 on success and 0 on failure and hands results back through
 *    pointer arguments. Nothing is shown, logged or thrown.
 *  - A request for an encode pair or decode type that the plug-in does not declare fails
 *    before anything is written, so that the manager can quietly ask the next plug-in.
 *  - A null length cell fails. A source length of 0 succeeds at once: the length cell receives
 *    0 and neither source nor destination is looked at (both may be null).
 *  - Otherwise a null source or destination fails.
 *  - Source and destination are separate buffers, except for the Store and Not codecs
 *    (LB_ENCODE_STORE, LB_ENCODE_NOT), whose LBMP_Encode and LBMP_Decode also accept the same
 *    buffer as both, transformed in place. A plug-in that serves either type keeps this.
 *  - A plug-in keeps no state: any function may run on any thread at any time.
 *
 * Plug-in authors: define LUMBRA_BUILDING_LIBRARY when compiling so that the functions are
 * exported, and implement all eleven.
 */
#ifndef LUMBRA_PLUGIN_H
#define LUMBRA_PLUGIN_H

#include "abi.h"

/* Encode types: a 32-bit signed integer, stored in an archive entry as one byte. */
#define LB_ENCODE_STORE 0
#define LB_ENCODE_QUENZA 1
#define LB_ENCODE_FENNICK 2
#define LB_ENCODE_NOT 3

/* One encodable (encode type, compression level) pair; levels run from 0 to 5. */
typedef struct LBMP_EncodePair {
    int32_t encodeType;
    int32_t level;
} LBMP_EncodePair;

/*
 * Progress report from LBMP_Encode and LBMP_Decode. position counts source bytes dealt with
 * so far (plain bytes when encoding, encoded bytes when decoding); total is the call's source
 * length. Return nonzero to go on, 0 to cancel: the call then returns 0. Every codec makes one
 * last call with position == total once its output and length cell are complete; a 0 from
 * that call still fails the operation. A null callback is never called and its data is
 * not looked at.
 */
typedef int32_t(LUMBRA_CALL* LBMP_ProgressCallback)(uintptr_t callbackData, uint32_t position,
                                                     uint32_t total);

/* ---- Interface version word (same layout as the manager's) -------------------------------
 * Bits 0-2 revision, 3-7 day, 8-11 month, 12-23 year, 24 stable flag, 25-30 interface number,
 * 31 always 0. A plug-in reports and accepts interface number 0. */

/* Stores the plug-in's own word. Fails only for a null result. */
LUMBRA_API(int32_t) LBMP_GetInterfaceVersion(uint32_t* result, uint32_t reserved);

/* 1 when bits 25-30 of word hold 0; no other bit is looked at. */
LUMBRA_API(int32_t) LBMP_VerifyInterfaceVersion(uint32_t word, uint32_t reserved);

/* Packs the six fields into *result. Fails, leaving *result untouched, for a null result or a
 * field out of range: interface > 63, stable > 1, year > 4095, month > 15, day > 31,
 * revision > 7 (values are unsigned). Month and day are not checked against a calendar. */
LUMBRA_API(int32_t)
LBMP_MakeInterfaceVersion(uint32_t* result, uint32_t reserved, uint32_t interfaceNumber,
                          uint32_t stable, uint32_t year, uint32_t month, uint32_t day,
                          uint32_t revision);

/* ---- Type tables ------------------------------------------------------------------------
 * The tables are constant data of the plug-in, valid while it stays loaded; callers must not
 * write through them. Either out pointer may be null. Always return 1. */

LUMBRA_API(int32_t) LBMP_GetSupportedEncodeType(const LBMP_EncodePair** table, uint32_t* count);
LUMBRA_API(int32_t) LBMP_IsSupportedEncodeType(int32_t encodeType, int32_t level);
LUMBRA_API(int32_t) LBMP_GetSupportedDecodeType(const int32_t** table, uint32_t* count);
LUMBRA_API(int32_t) LBMP_IsSupportedDecodeType(int32_t encodeType);

/* ---- Codec functions ---------------------------------------------------------------------*/

/* Stores the largest output LBMP_Encode can produce for sourceLength bytes with this pair.
 * A destination of that size never makes LBMP_Encode fail for lack of room. */
LUMBRA_API(int32_t)
LBMP_GetMaximumEncodedLength(int32_t encodeType, int32_t level, uint32_t sourceLength,
                             uint32_t* maximumLength);

/* Encodes source into destination. *destinationLength holds the capacity on entry and the
 * number of bytes written on success. On failure after writing began the destination may hold
 * part of the output and the cell is unchanged. */
LUMBRA_API(int32_t)
LBMP_Encode(int32_t encodeType, int32_t level, const void* source, uint32_t sourceLength,
            void* destination, uint32_t* destinationLength, LBMP_ProgressCallback progress,
            uintptr_t callbackData);

/* Stores how many bytes decoding source produces. Store and Not answer the source length
 * without reading source; Quenza walks the data and fails on malformed data (leaving the
 * count reached so far in the cell). */
LUMBRA_API(int32_t)
LBMP_GetDecodedLength(int32_t encodeType, const void* source, uint32_t sourceLength,
                      uint32_t* decodedLength);

/* Decodes source into destination. On entry *destinationLength is the capacity (Store, Not)
 * or the exact decoded length expected (Quenza, which fails unless the data decodes to exactly
 * that many bytes); on success it holds the number of bytes written. */
LUMBRA_API(int32_t)
LBMP_Decode(int32_t encodeType, const void* source, uint32_t sourceLength, void* destination,
            uint32_t* destinationLength, LBMP_ProgressCallback progress, uintptr_t callbackData);

#endif
