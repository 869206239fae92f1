/*
 * Binds the function table to the linked library, so callers that take a table by reference reach
 * the real manager by default.
 */
#include "tool/build/manager_function_table.h"

namespace brimforge {

const LumbraManagerFunctions& LinkedLumbraManager() {
    // Filled by position, so the order must match the struct's fields; two swapped entries of the
    // same signature would still compile.
    static constexpr LumbraManagerFunctions linked{
        LB_GetInterfaceVersion,      LBA_LoadPluginW,     LBA_UnloadPlugin,
        LBA_GetPluginCount,          LBA_GetPluginNameW,  LBA_GetInterfaceVersion,
        LBA_IsSupportedEncodeType,   LBA_GetMaximumEncodedLength,
        LBA_Encode,                  LBA_GetDecodedLength, LBH_InitHashValue,
        LBH_ComputeHash,             LBH_GetHashValue,    LBP_CreatePacker,
        LBP_SetPackingInfoA,         LBP_ResolvePosition, LBP_SaveToFileA,
        LBP_DestroyPacker};
    return linked;
}

}  // namespace brimforge
