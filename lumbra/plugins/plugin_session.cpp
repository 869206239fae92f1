/*
 * Loads a folder of plug-ins into the manager for the lifetime of a PluginSession and answers
 * questions about them. The constructor loads and settles the status once, the queries ask the
 * manager anew on each call, and the destructor unloads. Small helpers turn the manager's return
 * codes and table pointers into plain values, so a failed query shows up as an empty result.
 */
#include "lumbra/plugins/plugin_session.h"

#include "common/path_parts.h"
#include "lumbra/program/command_line.h"
#include "lumbra/manager.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// Copies the entries, so that the result does not depend on the manager's table after the plug-ins
// are unloaded. A null table gives an empty vector whatever the count says.
template <typename T>
std::vector<T> copyTable(const T* table, uint32_t count) {
    if (table == nullptr) return {};
    return std::vector<T>(table, table + count);
}

// index is one plug-in's position or LBA_ANY_PLUGIN, which allEncodePairs passes for the combined
// table.
std::vector<LBMP_EncodePair> encodePairsOf(uint32_t index) {
    const LBMP_EncodePair* table = nullptr;
    uint32_t count = 0;
    if (LBA_GetSupportedEncodeType(index, &table, &count) == 0) return {};
    return copyTable(table, count);
}

std::vector<int32_t> decodeTypesOf(uint32_t index) {
    const int32_t* table = nullptr;
    uint32_t count = 0;
    if (LBA_GetSupportedDecodeType(index, &table, &count) == 0) return {};
    return copyTable(table, count);
}

uint32_t pluginCount() {
    uint32_t count = 0;
    return LBA_GetPluginCount(&count) != 0 ? count : 0;
}

}  // namespace

std::string asDirectoryPrefix(std::string_view directory) {
    std::string prefix(directory);
    // An empty prefix must stay empty: adding a slash would turn the current folder into the root.
    // "codecs" becomes "codecs/", while "codecs/" is left as it is.
    if (!prefix.empty() && !isPathSeparator(prefix.back())) prefix += '/';
    return prefix;
}

void requireLoadedPlugins(const PluginSession& session) {
    if (session.status() == PluginLoadStatus::loaded) return;
    const std::string& folder = session.directoryPrefix();
    // An empty prefix is shown as "." so that the message still names a folder.
    throw UsageError("no plug-ins in " + (folder.empty() ? std::string(".") : folder));
}

PluginSession::PluginSession(std::string_view directory)
    : directoryPrefix_(asDirectoryPrefix(directory)) {
    if (LBA_LoadPluginW(platform::utf8ToUtf16(directoryPrefix_).c_str()) == 0) {
        status_ = PluginLoadStatus::noLibraries;
    } else {
        // Loading can succeed without a single plug-in being accepted, so the count tells the two
        // cases apart.
        status_ = pluginCount() > 0 ? PluginLoadStatus::loaded : PluginLoadStatus::noneAccepted;
    }
}

PluginSession::~PluginSession() { LBA_UnloadPlugin(); }

std::vector<PluginDescription> PluginSession::plugins() const {
    std::vector<PluginDescription> result;
    const uint32_t count = pluginCount();
    // A plug-in whose queries fail is still listed, with those fields left empty, so positions in
    // the result match the manager's indexes.
    for (uint32_t index = 0; index < count; ++index) {
        PluginDescription plugin;
        const LB_WCHAR* name = nullptr;
        if (LBA_GetPluginNameW(index, &name) != 0 && name != nullptr) {
            plugin.fileName = platform::utf16ToUtf8(name);
        }
        uint32_t word = 0;
        if (LBA_GetInterfaceVersion(index, &word, 0) != 0) plugin.version = word;
        plugin.encodePairs = encodePairsOf(index);
        plugin.decodeTypes = decodeTypesOf(index);
        result.push_back(std::move(plugin));
    }
    return result;
}

std::vector<LBMP_EncodePair> PluginSession::allEncodePairs() const {
    return encodePairsOf(LBA_ANY_PLUGIN);
}

std::vector<int32_t> PluginSession::allDecodeTypes() const { return decodeTypesOf(LBA_ANY_PLUGIN); }

}  // namespace lumbra::cli
