// A library exports its C functions and nothing else: no helper, no template instantiation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/exported_names.h"
#include "tests/support/plugin_library.h"

namespace lumbra::test {
namespace {

// The names fall under the prefixes LB_, LBA_, LBH_ and LBP_. A function added to or removed from
// the manager's interface has to be added or removed in this set as well.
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
    // Comparing whole sets fails the test both for a name that is absent and for an extra one that
    // leaked out. The order of the names does not matter.
    EXPECT_EQ(exportedNames(LUMBRA_TEST_MANAGER_LIBRARY), expected);
}

TEST(ExportedSymbols, EveryPluginExportsExactlyTheElevenFunctions) {
    const std::set<std::string> expected = {
        "LBMP_GetInterfaceVersion", "LBMP_VerifyInterfaceVersion", "LBMP_MakeInterfaceVersion",
        "LBMP_GetSupportedEncodeType", "LBMP_IsSupportedEncodeType",
        "LBMP_GetMaximumEncodedLength", "LBMP_Encode", "LBMP_GetSupportedDecodeType",
        "LBMP_IsSupportedDecodeType", "LBMP_GetDecodedLength", "LBMP_Decode"};
    for (const char* plugin : {"PlainEncode", "InvertEncode"}) {
        // The plug-in's name goes into the message because both rounds share this one check, and a
        // failure would not otherwise say which library broke.
        EXPECT_EQ(exportedNames(builtPlugin(plugin)), expected) << plugin;
    }
}

}  // namespace
}  // namespace lumbra::test
