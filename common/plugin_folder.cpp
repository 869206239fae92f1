/*
 * Finds a plug-in folder in two ways: from the running program's own path, or from a directory
 * named in a settings file. Both join strings, and the disk is asked about the folder beside the
 * program alone. The same drive and separator tests serve the absolute-path check and the
 * stripping of drive-bound paths, so the two agree on what a drive is.
 */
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

bool startsWithDrive(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

bool startsWithSeparator(std::u16string_view path, size_t at = 0) {
    return path.size() > at && isPathSeparator(path[at]);
}

}  // namespace

bool isAbsolutePath(std::u16string_view path, PathRules rules) {
    if (rules == PathRules::posix) return startsWithSeparator(path);
    const bool unc = startsWithSeparator(path) && startsWithSeparator(path, 1);
    return unc || (startsWithDrive(path) && startsWithSeparator(path, 2));
}

std::optional<std::u16string> programPluginDirectory() {
    const std::u16string program = platform::programPath();
    const std::u16string_view programFolder = folderOf(program);
    // An empty path or a bare name has no folder part; going on would give a path relative to the
    // current folder.
    if (programFolder.empty()) return std::nullopt;
    std::u16string beside(programFolder);
    beside += kPluginFolderName;
    if (isDirectory(beside)) return beside;
    // Returned without a look at the disk, so the folder may not exist.
    return std::u16string(programFolder) + std::u16string(kInstalledFromProgram);
}

std::u16string pluginDirectoryNamedBy(std::u16string_view settingsFile, std::u16string_view directory,
                                      PathRules rules) {
    if (isAbsolutePath(directory, rules)) return std::u16string(directory);
    if (rules == PathRules::windows) {
        // With settings file "cfg/a.ini", both "C:x" and "\x" end as "cfg/x"; "C:\x" has already
        // returned as absolute.
        if (startsWithDrive(directory)) directory.remove_prefix(2);
        while (startsWithSeparator(directory)) directory.remove_prefix(1);
    }
    return std::u16string(folderOf(settingsFile)) + std::u16string(directory);
}

}  // namespace lumbra
