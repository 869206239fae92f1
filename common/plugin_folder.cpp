#include "common/plugin_folder.h"

#include "common/path_parts.h"
#include "platform/file_status.h"
#include "platform/process.h"

namespace lumbra {
namespace {

// The installed plug-in folder as seen from the installed programs' folder, fixed when the
// build is configured (LUMBRA_INSTALLED_PLUGIN_DIR_FROM_BIN, with its trailing separator).
#ifndef LUMBRA_INSTALLED_PLUGIN_DIR_FROM_BIN
#error "the build names the installed plug-in folder relative to the programs"
#endif
constexpr std::u16string_view kInstalledFromProgram = LUMBRA_INSTALLED_PLUGIN_DIR_FROM_BIN;

bool isDirectory(const std::u16string& path) {
    return platform::pathKind(path) == platform::PathKind::directory;
}

}  // namespace

bool isAbsolutePath(std::u16string_view path) {
    if (!path.empty() && isPathSeparator(path.front())) return true;
    const bool driveLetter = path.size() >= 2 && path[1] == u':' &&
                             ((path[0] >= u'A' && path[0] <= u'Z') ||
                              (path[0] >= u'a' && path[0] <= u'z'));
    return driveLetter;
}

std::optional<std::u16string> programPluginDirectory() {
    const std::u16string program = platform::programPath();
    const std::u16string_view programFolder = folderOf(program);
    if (programFolder.empty()) return std::nullopt;
    std::u16string beside(programFolder);
    beside += kPluginFolderName;
    if (isDirectory(beside)) return beside;
    return std::u16string(programFolder) + std::u16string(kInstalledFromProgram);
}

std::u16string pluginDirectoryNamedBy(std::u16string_view settingsFile,
                                      std::u16string_view directory) {
    if (isAbsolutePath(directory)) return std::u16string(directory);
    return std::u16string(folderOf(settingsFile)) + std::u16string(directory);
}

}  // namespace lumbra
