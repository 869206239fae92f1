// A library exports its C functions and nothing else: no helper, no template instantiation.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "tests/support/plugin_library.h"

namespace lumbra::test {
namespace {

std::set<std::string> definedDynamicSymbols(const std::string& library) {
    const std::string command = "nm -D --defined-only --format=just-symbols '" + library + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> names;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe.get())) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        // Symbols that the toolchain always defines in a shared object.
        if (name == "_init" || name == "_fini" || name == "_edata" || name == "_end" ||
            name == "__bss_start") {
            continue;
        }
        names.insert(name);
    }
    return names;
}

TEST(ExportedSymbols, ManagerExportsExactlyItsFourFamilies) {
    const std::set<std::string> expected = {
        "LB_GetInterfaceVersion", "LB_VerifyInterfaceVersion", "LB_MakeInterfaceVersion",
        "LBA_LoadPluginW", "LBA_UnloadPlugin", "LBA_GetPluginCount", "LBA_GetPluginNameW",
        "LBA_GetInterfaceVersion", "LBA_VerifyInterfaceVersion", "LBA_MakeInterfaceVersion",
        "LBA_GetSupportedEncodeType", "LBA_IsSupportedEncodeType",
        "LBA_GetMaximumEncodedLength", "LBA_Encode", "LBA_GetSupportedDecodeType",
        "LBA_IsSupportedDecodeType", "LBA_GetDecodedLength", "LBA_Decode",
        "LBH_InitHashValue", "LBH_ComputeHash", "LBH_GetHashValue",
        "LBP_CreatePacker", "LBP_SetPackingInfoA", "LBP_ResolvePosition", "LBP_SaveToFileA",
        "LBP_DestroyPacker"};
    EXPECT_EQ(definedDynamicSymbols(std::string(LUMBRA_TEST_BIN_DIR) + "libLumbraManager.so"),
              expected);
}

TEST(ExportedSymbols, EveryPluginExportsExactlyTheElevenFunctions) {
    const std::set<std::string> expected = {
        "LBMP_GetInterfaceVersion", "LBMP_VerifyInterfaceVersion", "LBMP_MakeInterfaceVersion",
        "LBMP_GetSupportedEncodeType", "LBMP_IsSupportedEncodeType",
        "LBMP_GetMaximumEncodedLength", "LBMP_Encode", "LBMP_GetSupportedDecodeType",
        "LBMP_IsSupportedDecodeType", "LBMP_GetDecodedLength", "LBMP_Decode"};
    for (const char* plugin : {"PlainEncode", "InvertEncode"}) {
        EXPECT_EQ(definedDynamicSymbols(builtPlugin(plugin)), expected) << plugin;
    }
}

}  // namespace
}  // namespace lumbra::test
