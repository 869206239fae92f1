// The codec plug-ins of one folder, loaded through the manager library for one command.
//
// The manager keeps one process-wide registry, so there is at most one session at a time; it
// unloads every plug-in when it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumbra/plugin.h"

namespace lumbra::cli {

enum class PluginLoadStatus {
    loaded,        // at least one plug-in was accepted
    noLibraries,   // the folder holds no "*.dll" (or does not exist)
    noneAccepted,  // libraries were found, but the manager accepted none of them
};

struct PluginDescription {
    std::string fileName;            // UTF-8, without the folder
    std::optional<uint32_t> version; // nullopt when the plug-in would not report it
    std::vector<LBMP_EncodePair> encodePairs;
    std::vector<int32_t> decodeTypes;
};

class PluginSession {
public:
    // directory: a folder in the file system's encoding; a separator is added when missing.
    explicit PluginSession(std::string_view directory);
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    PluginLoadStatus status() const { return status_; }
    // The folder as handed to the manager: empty or ending in a separator.
    const std::string& directoryPrefix() const { return directoryPrefix_; }

    // Every loaded plug-in, in load order.
    std::vector<PluginDescription> plugins() const;
    // The manager's tables over all plug-ins, in load order.
    std::vector<LBMP_EncodePair> allEncodePairs() const;
    std::vector<int32_t> allDecodeTypes() const;

private:
    std::string directoryPrefix_;
    PluginLoadStatus status_;
};

// The folder with a trailing separator, the form the manager takes; empty stays empty.
std::string asDirectoryPrefix(std::string_view directory);

// For a command that decodes entries: a folder that gives no plug-in at all is the caller's
// mistake (a wrong --plugins, or a program installed without its plug-ins), not a fault of every
// entry. Throws UsageError "no plug-ins in DIR" unless the session loaded some.
void requireLoadedPlugins(const PluginSession& session);

}  // namespace lumbra::cli
