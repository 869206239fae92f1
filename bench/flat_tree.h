// A flat folder of files cut from real data of this machine (documentation, headers, programs)
// and generated log lines, for the benchmarks that pack a tree and read it back: many small
// files taking about a third of the bytes, the rest in files of 1 to 8 MiB. An archive holds a
// flat list of entries, so the tree is one folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumbra::bench {

struct FlatTree {
    std::filesystem::path root;
    std::vector<std::string> files;  // names inside root
    uint64_t totalBytes = 0;
};

// At least targetBytes in at least fileCount files under root. Where the data runs out it
// starts over at a shifted place, so that no two files are the same.
FlatTree makeFlatTree(const std::filesystem::path& root, uint64_t targetBytes, size_t fileCount);

// A brimforge list file naming every file of the tree (relative to its root, entry name and
// extension taken from the file) with one encode type and level.
void writeFlatList(const FlatTree& tree, const std::filesystem::path& listPath, int encodeType, int level);

}  // namespace lumbra::bench
