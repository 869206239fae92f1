// What a folder holds on disk, read before a recorded run (the state the model starts from)
// and after it (the state the run's calls must explain, and the files it promises).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lumbra::power_failure {

struct SnapshotEntry {
    bool folder = false;
    std::vector<std::byte> bytes;
    int64_t lastWriteTime = 0;  // ns since 1970
    uint64_t device = 0;
    uint64_t inode = 0;
};

struct FolderSnapshot {
    std::string root;  // absolute, links resolved
    uint64_t device = 0;
    uint64_t inode = 0;
    std::map<std::string, SnapshotEntry> entries;  // by path relative to root ("a/b.txt")

    const SnapshotEntry* find(const std::string& path) const;
};

// Reads everything under root; a symbolic link, a device or a pipe there is a TraceError,
// since the model knows none.
FolderSnapshot snapshotFolder(const std::filesystem::path& root);

}  // namespace lumbra::power_failure
