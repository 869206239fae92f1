// The eleven functions bound from every plug-in, in the order the registry looks them up.
#pragma once

#include "lumbra/plugin.h"
#include "platform/dynamic_library.h"

namespace lumbra::manager {

// Each field takes its type from the declaration in lumbra/plugin.h, so a changed signature there
// changes the pointer with it. The pointers lead into the library's code and are usable only while
// that library stays loaded, which is why LoadedPlugin keeps both together.
struct PluginEntryPoints {
    decltype(&LBMP_GetInterfaceVersion) getInterfaceVersion = nullptr;
    decltype(&LBMP_VerifyInterfaceVersion) verifyInterfaceVersion = nullptr;
    decltype(&LBMP_MakeInterfaceVersion) makeInterfaceVersion = nullptr;
    decltype(&LBMP_GetSupportedEncodeType) getSupportedEncodeType = nullptr;
    decltype(&LBMP_IsSupportedEncodeType) isSupportedEncodeType = nullptr;
    decltype(&LBMP_GetMaximumEncodedLength) getMaximumEncodedLength = nullptr;
    decltype(&LBMP_Encode) encode = nullptr;
    decltype(&LBMP_GetSupportedDecodeType) getSupportedDecodeType = nullptr;
    decltype(&LBMP_IsSupportedDecodeType) isSupportedDecodeType = nullptr;
    decltype(&LBMP_GetDecodedLength) getDecodedLength = nullptr;
    decltype(&LBMP_Decode) decode = nullptr;
};

// Binds all eleven by name, stopping at the first that is missing.
inline bool bindEntryPoints(const platform::DynamicLibrary& library, PluginEntryPoints& e) {
    // The name and the field on each line must belong together, because bind casts the address
    // without any check of its type. If LBMP_Encode is missing, the six fields before it are set,
    // encode is null and the last four keep their old values, so a false result means the struct
    // must not be called through.
    return library.bind("LBMP_GetInterfaceVersion", e.getInterfaceVersion) &&
           library.bind("LBMP_VerifyInterfaceVersion", e.verifyInterfaceVersion) &&
           library.bind("LBMP_MakeInterfaceVersion", e.makeInterfaceVersion) &&
           library.bind("LBMP_GetSupportedEncodeType", e.getSupportedEncodeType) &&
           library.bind("LBMP_IsSupportedEncodeType", e.isSupportedEncodeType) &&
           library.bind("LBMP_GetMaximumEncodedLength", e.getMaximumEncodedLength) &&
           library.bind("LBMP_Encode", e.encode) &&
           library.bind("LBMP_GetSupportedDecodeType", e.getSupportedDecodeType) &&
           library.bind("LBMP_IsSupportedDecodeType", e.isSupportedDecodeType) &&
           library.bind("LBMP_GetDecodedLength", e.getDecodedLength) &&
           library.bind("LBMP_Decode", e.decode);
}

}  // namespace lumbra::manager
