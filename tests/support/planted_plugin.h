// A library planted in a folder's LumbraManagerPlugin/, as someone else's unpacked files might
// hold one. It leaves a mark in the current folder the moment anything loads it.
#pragma once

#include <filesystem>

namespace lumbra::test {

inline void plantPluginIn(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "LumbraManagerPlugin");
    std::filesystem::copy_file(LUMBRA_TEST_PLANTED_PLUGIN,
                               folder / "LumbraManagerPlugin" / "Planted.dll");
}

// True when the planted library was loaded by a program started in folder.
inline bool plantedPluginRanIn(const std::filesystem::path& folder) {
    return std::filesystem::exists(folder / LUMBRA_TEST_PLANTED_MARK);
}

}  // namespace lumbra::test
