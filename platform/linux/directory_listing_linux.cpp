#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/directory_listing.h"
#include "platform/utf16.h"

namespace lumbra::platform {
namespace {

bool isDirectory(const std::string& directory, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat info {};
    const std::string path = directory + entry.d_name;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<DirectoryEntry> listDirectory(std::u16string_view directoryPrefix,
                                          std::u16string_view pattern) {
    std::vector<DirectoryEntry> entries;
    const std::string directory = utf16ToUtf8(directoryPrefix);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.empty() ? "." : directory.c_str()),
                                            closedir);
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir.get())) {
        const std::u16string name = utf8ToUtf16(entry->d_name);
        if (!matchesWildcard(name, pattern)) continue;
        entries.push_back({name, isDirectory(directory, *entry)});
    }
    return entries;
}

}  // namespace lumbra::platform
