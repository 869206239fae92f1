// Listing a directory by a wildcard pattern, the way the plug-in scan needs it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumbra::platform {

struct DirectoryEntry {
    std::u16string name;  // without the directory
    bool isDirectory;
};

// The entries of directoryPrefix (empty for the current directory, else ending in a
// separator) whose names match pattern ('*' and '?', letter case ignored as Windows file
// systems ignore it, by the programs' one folding rule), in the order the system lists them. Empty when nothing matches or the directory
// cannot be read.
std::vector<DirectoryEntry> listDirectory(std::u16string_view directoryPrefix,
                                          std::u16string_view pattern);

// The matcher used above, exposed for tests.
bool matchesWildcard(std::u16string_view name, std::u16string_view pattern);

}  // namespace lumbra::platform
