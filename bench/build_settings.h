// The settings of the brimforge builds that the benchmarks time: the build tree's plug-ins, room
// for any number of files, and the number of threads.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace lumbra::bench {

// Writes work/bench-THREADS.ini for a build on `threads` threads (0: one per core) with the
// plug-ins of pluginFolder, and gives its path.
inline std::filesystem::path writeBuildSettings(const std::filesystem::path& work, int threads,
                                                const std::filesystem::path& pluginFolder) {
    const std::filesystem::path ini = work / ("bench-" + std::to_string(threads) + ".ini");
    std::ofstream(ini) << "[General]\nMaxFileCount=1000000\nBuildThreads=" << threads
                       << "\nLumbraManagerPluginDirectory=" << pluginFolder.string() << "/\n";
    return ini;
}

}  // namespace lumbra::bench
