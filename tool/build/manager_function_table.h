// The manager library's functions as the packing tool calls them: the 18 functions of
// include/lumbra/manager.h that the tool uses, gathered in one table so that a test can stand in
// for any of them (a failing hash slot, a packer that cannot be created) without a fake library.
#pragma once

#include "lumbra/manager.h"

namespace brimforge {

struct LumbraManagerFunctions {
    decltype(&LB_GetInterfaceVersion) GetInterfaceVersion;
    decltype(&LBA_LoadPluginW) LoadPluginW;
    decltype(&LBA_UnloadPlugin) UnloadPlugin;
    decltype(&LBA_GetPluginCount) GetPluginCount;
    decltype(&LBA_GetPluginNameW) GetPluginNameW;
    decltype(&LBA_GetInterfaceVersion) GetPluginInterfaceVersion;
    decltype(&LBA_IsSupportedEncodeType) IsSupportedEncodeType;
    decltype(&LBA_GetMaximumEncodedLength) GetMaximumEncodedLength;
    decltype(&LBA_Encode) Encode;
    decltype(&LBA_GetDecodedLength) GetDecodedLength;
    decltype(&LBH_InitHashValue) InitHashValue;
    decltype(&LBH_ComputeHash) ComputeHash;
    decltype(&LBH_GetHashValue) GetHashValue;
    decltype(&LBP_CreatePacker) CreatePacker;
    decltype(&LBP_SetPackingInfoA) SetPackingInfoA;
    decltype(&LBP_ResolvePosition) ResolvePosition;
    decltype(&LBP_SaveToFileA) SaveToFileA;
    decltype(&LBP_DestroyPacker) DestroyPacker;
};

// The functions of the LumbraManager library that the program is linked with.
const LumbraManagerFunctions& LinkedLumbraManager();

// The plug-in index that lets the first plug-in that accepts a request serve it.
inline constexpr uint32_t kAnyPlugin = LBA_ANY_PLUGIN;

}  // namespace brimforge
