// The process's registry of loaded codec plug-ins and the one mechanism that routes every
// request to them, by load position or to the first plug-in that accepts it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lumbra/plugin.h"
#include "manager/plugin_entry_points.h"
#include "platform/dynamic_library.h"

namespace lumbra::manager {

inline constexpr uint32_t kFirstAnyIndex = 0x7FFFFFFF;
inline constexpr size_t kPluginNameCapacity = 260;

struct LoadedPlugin {
    std::array<char16_t, kPluginNameCapacity> fileName{};  // zero-terminated
    platform::DynamicLibrary library;
    PluginEntryPoints entry;
    // What the plug-in declared at load; the aggregate tables are sized from these.
    uint32_t encodePairCount = 0;
    uint32_t decodeTypeCount = 0;
};

class PluginRegistry {
public:
    PluginRegistry() = default;
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;
    ~PluginRegistry() { unload(); }

    // See LBA_LoadPluginW.
    bool load(std::u16string_view directoryPrefix);
    void unload();

    uint32_t count() const { return static_cast<uint32_t>(plugins_.size()); }
    const char16_t* fileName(uint32_t index) const;

    // Index mode only: the any index names no plug-in here.
    template <auto Function, typename... Args>
    int32_t callOne(uint32_t index, Args... args) const {
        if (index >= plugins_.size()) return 0;
        return (plugins_[index].entry.*Function)(args...);
    }

    // Index mode, or in any mode the first plug-in in load order that says yes.
    template <auto Function, typename... Args>
    int32_t request(uint32_t index, Args... args) const {
        if (index < kFirstAnyIndex) return callOne<Function>(index, args...);
        for (const LoadedPlugin& plugin : plugins_) {
            if ((plugin.entry.*Function)(args...) != 0) return 1;
        }
        return 0;
    }

    // Index mode: the plug-in's own table; any mode: the aggregate of all plug-ins.
    int32_t encodeTable(uint32_t index, const LBMP_EncodePair** table, uint32_t* count) const;
    int32_t decodeTable(uint32_t index, const int32_t** table, uint32_t* count) const;

private:
    bool aggregateTables();

    std::vector<LoadedPlugin> plugins_;
    std::vector<LBMP_EncodePair> encodeTable_;
    std::vector<int32_t> decodeTable_;
};

PluginRegistry& pluginRegistry();

}  // namespace lumbra::manager
