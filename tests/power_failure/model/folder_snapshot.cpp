/*
 * Reads a folder tree from disk into a map keyed by relative path, with each file's bytes and each
 * entry's time, device and inode. The root is resolved first and the walk starts from the result;
 * a status call or an open that fails ends it with a TraceError. Entries are read one after
 * another, so the folder must not change meanwhile.
 */
#include "tests/power_failure/model/folder_snapshot.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "tests/power_failure/model/trace.h"

namespace lumbra::power_failure {
namespace {

struct stat statusOf(const std::filesystem::path& path) {
    struct stat status {};
    // lstat reports a link itself, not its target, which lets the type check in snapshotFolder
    // refuse it.
    if (::lstat(path.c_str(), &status) != 0) throw TraceError("cannot read " + path.string());
    return status;
}

std::vector<std::byte> contentsOf(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw TraceError("cannot read " + path.string());
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    const auto* first = reinterpret_cast<const std::byte*>(bytes.data());
    return {first, first + bytes.size()};
}

}  // namespace

const SnapshotEntry* FolderSnapshot::find(const std::string& path) const {
    const auto entry = entries.find(path);
    return entry == entries.end() ? nullptr : &entry->second;
}

FolderSnapshot snapshotFolder(const std::filesystem::path& root) {
    FolderSnapshot snapshot;
    const std::filesystem::path canonical = std::filesystem::canonical(root);
    snapshot.root = canonical.string();
    const struct stat rootStatus = statusOf(canonical);
    snapshot.device = rootStatus.st_dev;
    snapshot.inode = rootStatus.st_ino;
    for (const auto& item : std::filesystem::recursive_directory_iterator(canonical)) {
        const struct stat status = statusOf(item.path());
        SnapshotEntry entry;
        entry.folder = S_ISDIR(status.st_mode);
        if (!entry.folder && !S_ISREG(status.st_mode)) {
            throw TraceError(item.path().string() + " is neither a file nor a folder, which the model cannot hold");
        }
        if (!entry.folder) entry.bytes = contentsOf(item.path());
        // Widened before the multiplication; 2 s and 5 ns give 2000000005.
        entry.lastWriteTime = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        entry.device = status.st_dev;
        entry.inode = status.st_ino;
        // With root /t/r, the item /t/r/a/b.txt gets the key a/b.txt. The walk does not visit the
        // root itself, whose device and inode have their own fields.
        snapshot.entries.emplace(item.path().lexically_relative(canonical).generic_string(), std::move(entry));
    }
    return snapshot;
}

}  // namespace lumbra::power_failure
