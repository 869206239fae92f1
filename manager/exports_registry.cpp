// LBA_: plug-in registry and dispatch. Each codec function names the plug-in function it
// routes to; the routing itself lives in PluginRegistry.
#include <string_view>

#include "lumbra/manager.h"
#include "manager/plugin_registry.h"

using lumbra::manager::PluginEntryPoints;
using lumbra::manager::pluginRegistry;

// A null directory acts as an unload request, yet returns 0 because nothing was loaded. Callers
// therefore cannot take 0 to mean that the previous plug-ins are still there.
LUMBRA_API(int32_t) LBA_LoadPluginW(const LB_WCHAR* directory) {
    if (directory == nullptr) {
        pluginRegistry().unload();
        return 0;
    }
    return pluginRegistry().load(std::u16string_view(directory)) ? 1 : 0;
}

LUMBRA_API(int32_t) LBA_UnloadPlugin(void) {
    pluginRegistry().unload();
    return 1;
}

// The count is the size of the registry at this moment; a later load or unload can change it.
LUMBRA_API(int32_t) LBA_GetPluginCount(uint32_t* count) {
    if (count == nullptr) return 0;
    *count = pluginRegistry().count();
    return 1;
}

// Hands out the registry's own pointer instead of filling a caller's buffer. When the registry has
// no name for the index, the result is 0 and *name keeps its old value.
LUMBRA_API(int32_t) LBA_GetPluginNameW(uint32_t index, const LB_WCHAR** name) {
    if (name == nullptr) return 0;
    const char16_t* stored = pluginRegistry().fileName(index);
    if (stored == nullptr) return 0;
    *name = stored;
    return 1;
}

// The template argument picks the entry point at compile time, while index is a run-time value
// handled by the registry. The version functions share callOne; the codec functions below use
// request or the table lookups.
LUMBRA_API(int32_t) LBA_GetInterfaceVersion(uint32_t index, uint32_t* result, uint32_t reserved) {
    return pluginRegistry().callOne<&PluginEntryPoints::getInterfaceVersion>(index, result,
                                                                             reserved);
}

LUMBRA_API(int32_t) LBA_VerifyInterfaceVersion(uint32_t index, uint32_t word, uint32_t reserved) {
    return pluginRegistry().callOne<&PluginEntryPoints::verifyInterfaceVersion>(index, word,
                                                                                reserved);
}

// The version parts go to the plug-in entry point in the order received, so the resulting word
// comes from there and not from the manager's LB_MakeInterfaceVersion.
LUMBRA_API(int32_t)
LBA_MakeInterfaceVersion(uint32_t index, uint32_t* result, uint32_t reserved,
                         uint32_t interfaceNumber, uint32_t stable, uint32_t year,
                         uint32_t month, uint32_t day, uint32_t revision) {
    return pluginRegistry().callOne<&PluginEntryPoints::makeInterfaceVersion>(
        index, result, reserved, interfaceNumber, stable, year, month, day, revision);
}

// The double pointer means the caller receives the address of a table, with its length in count,
// and supplies no array of its own.
LUMBRA_API(int32_t)
LBA_GetSupportedEncodeType(uint32_t index, const LBMP_EncodePair** table, uint32_t* count) {
    return pluginRegistry().encodeTable(index, table, count);
}

LUMBRA_API(int32_t) LBA_IsSupportedEncodeType(uint32_t index, int32_t encodeType, int32_t level) {
    return pluginRegistry().request<&PluginEntryPoints::isSupportedEncodeType>(index, encodeType,
                                                                               level);
}

// Arguments are not checked here, and the registry's result is returned as it is, without the
// reduction to 1 or 0 that LBA_LoadPluginW applies.
LUMBRA_API(int32_t)
LBA_GetMaximumEncodedLength(uint32_t index, int32_t encodeType, int32_t level,
                            uint32_t sourceLength, uint32_t* maximumLength) {
    return pluginRegistry().request<&PluginEntryPoints::getMaximumEncodedLength>(
        index, encodeType, level, sourceLength, maximumLength);
}

// The callback and its data value travel together unchanged, so the caller can use callbackData to
// recognise its own operation.
LUMBRA_API(int32_t)
LBA_Encode(uint32_t index, int32_t encodeType, int32_t level, const void* source,
           uint32_t sourceLength, void* destination, uint32_t* destinationLength,
           LBMP_ProgressCallback progress, uintptr_t callbackData) {
    return pluginRegistry().request<&PluginEntryPoints::encode>(
        index, encodeType, level, source, sourceLength, destination, destinationLength, progress,
        callbackData);
}

// This table holds plain type numbers where the encode table holds pairs, in line with the decode
// calls, which take no level.
LUMBRA_API(int32_t)
LBA_GetSupportedDecodeType(uint32_t index, const int32_t** table, uint32_t* count) {
    return pluginRegistry().decodeTable(index, table, count);
}

LUMBRA_API(int32_t) LBA_IsSupportedDecodeType(uint32_t index, int32_t encodeType) {
    return pluginRegistry().request<&PluginEntryPoints::isSupportedDecodeType>(index, encodeType);
}

LUMBRA_API(int32_t)
LBA_GetDecodedLength(uint32_t index, int32_t encodeType, const void* source,
                     uint32_t sourceLength, uint32_t* decodedLength) {
    return pluginRegistry().request<&PluginEntryPoints::getDecodedLength>(
        index, encodeType, source, sourceLength, decodedLength);
}

LUMBRA_API(int32_t)
LBA_Decode(uint32_t index, int32_t encodeType, const void* source, uint32_t sourceLength,
           void* destination, uint32_t* destinationLength, LBMP_ProgressCallback progress,
           uintptr_t callbackData) {
    return pluginRegistry().request<&PluginEntryPoints::decode>(
        index, encodeType, source, sourceLength, destination, destinationLength, progress,
        callbackData);
}
