// Opens one plug-in library directly, bypassing the manager, and binds its eleven functions.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "manager/plugin_entry_points.h"
#include "platform/dynamic_library.h"
#include "platform/utf16.h"

namespace lumbra::test {

struct PluginLibrary {
    platform::DynamicLibrary library;
    manager::PluginEntryPoints call;

    // Throws rather than returning a half-filled object, so a returned PluginLibrary has its
    // library loaded and its functions bound. The functions in call live in that library and must
    // not be used after it is unloaded.
    static PluginLibrary open(const std::string& path) {
        auto library = platform::DynamicLibrary::open(platform::utf8ToUtf16(path));
        if (!library) throw std::runtime_error("cannot load " + path);
        PluginLibrary plugin{std::move(*library), {}};
        if (!manager::bindEntryPoints(plugin.library, plugin.call)) {
            throw std::runtime_error("missing functions in " + path);
        }
        return plugin;
    }
};

// Nothing is put between directory and name, so the directory macro has to end in a separator.
inline std::string builtPlugin(const std::string& name) {
    return std::string(LUMBRA_TEST_PLUGIN_DIR) + name + ".dll";
}

inline std::string fixturePlugin(const std::string& name) {
    return std::string(LUMBRA_TEST_FIXTURE_PLUGIN_DIR) + name + ".dll";
}

}  // namespace lumbra::test
