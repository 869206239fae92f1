/*
 * Lists a folder with readdir, keeps the names that match the pattern and marks which are folders.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/directory_listing.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::platform {
namespace {

bool isDirectory(const std::string& directory, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // Some file systems report no type, and a link says nothing of its target, so these two cases
    // go on to stat, which follows links.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat info {};
    const std::string path = directory + entry.d_name;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<DirectoryEntry> listDirectory(std::u16string_view directoryPrefix,
                                          std::u16string_view pattern) {
    // The prefix is a plain prefix of the search pattern, as on Windows: whatever follows its
    // last separator narrows the names rather than naming a directory.
    std::vector<DirectoryEntry> entries;
    const auto native = toNativePath(directoryPrefix);
    if (!native) return entries;
    const std::string& prefix = *native;
    // A prefix "plug/ab" with the pattern "*.dll" opens "plug/" and matches "ab*.dll"; without a
    // slash the current folder is read and the whole prefix joins the pattern.
    const size_t cut = prefix.rfind('/');
    const std::string directory = cut == std::string::npos ? "" : prefix.substr(0, cut + 1);
    const std::u16string namePattern =
        utf8ToUtf16(prefix.substr(directory.size())) + std::u16string(pattern);

    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.empty() ? "." : directory.c_str()),
                                            closedir);
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir.get())) {
        std::u16string name = utf8ToUtf16(entry->d_name);
        if (!matchesWildcard(name, namePattern)) continue;
        // The folder check uses the native entry name, so it does not depend on the converted
        // name, which has been moved from.
        entries.push_back({std::move(name), isDirectory(directory, *entry)});
    }
    return entries;
}

}  // namespace lumbra::platform
