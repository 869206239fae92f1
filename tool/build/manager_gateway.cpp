/*
 * Joins the settings to the manager calls that depend on them: the configured directory decides
 * which plug-ins load, and the thread setting how a build runs.
 */
#include "tool/build/manager_gateway.h"

#include "tool/build/archive_build.h"
#include "tool/build/preparation_pool.h"

namespace brimforge {

TBrimforgeUtils::TBrimforgeUtils(const LumbraManagerFunctions& manager) : manager_(manager) {}

bool TBrimforgeUtils::LoadConfig(std::u16string_view fileName) {
    return config_.LoadFromFile(fileName);
}

bool TBrimforgeUtils::LoadPlugins() {
    const std::optional<std::u16string> directory = config_.PluginDirectory();
    // Without a directory the manager is not called and the result is false.
    return directory && manager_.LoadPluginW(directory->c_str()) != 0;
}

void TBrimforgeUtils::UnloadPlugins() { (void)manager_.UnloadPlugin(); }

bool TBrimforgeUtils::BuildArchive(WindowHandle owner, int32_t packerKind, int32_t packerFlag,
                                   std::span<const TBrimforgeTargetFileInfo> records,
                                   BuildProgressCallback progress, void* userData,
                                   std::u16string_view outputPath) const {
    ArchiveBuild build(manager_, owner);
    // Also positional, in ArchiveBuildRequest's field order. A thread setting of 0 or less becomes
    // the hardware's thread count, at least 1.
    return build.Run({packerKind, packerFlag, records, progress, userData, outputPath,
                      BuildThreadCount(config_.BuildThreads)});
}

}  // namespace brimforge
