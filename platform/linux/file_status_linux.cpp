/*
 * Answers questions about a path from its stat data and sets its modification time. The three
 * queries share statPath, which turns every failure, from an empty or unconvertible path to a
 * denied lookup, into nullopt; each query then maps that to its own answer for nothing found.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "common/file_time.h"
#include "platform/file_status.h"
#include "platform/linux/unix_file_time.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {
namespace {

enum class FinalLink { follow, keep };

std::optional<struct stat> statPath(std::u16string_view path, FinalLink finalLink = FinalLink::follow) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) return std::nullopt;
    struct stat info {};
    const int result = finalLink == FinalLink::follow ? ::stat(native->c_str(), &info)
                                                      : ::lstat(native->c_str(), &info);
    if (result != 0) return std::nullopt;
    return info;
}

}  // namespace

PathKind pathKind(std::u16string_view path) {
    const auto info = statPath(path);
    if (!info) return PathKind::missing;
    if (S_ISDIR(info->st_mode)) return PathKind::directory;
    // A socket, FIFO or device also ends up as missing, so that answer does not prove the name is
    // free.
    return S_ISREG(info->st_mode) ? PathKind::file : PathKind::missing;
}

EntryKind entryKind(std::u16string_view path) {
    // lstat describes the link itself, so a link to a folder fails S_ISDIR and comes out as other,
    // where pathKind says directory.
    const auto info = statPath(path, FinalLink::keep);
    if (!info) return EntryKind::none;
    return S_ISDIR(info->st_mode) ? EntryKind::folder : EntryKind::other;
}

std::optional<uint64_t> lastWriteTime(std::u16string_view path) {
    const auto info = statPath(path);
    if (!info) return std::nullopt;
    return fileTimeOfUnixTime(info->st_mtim.tv_sec, info->st_mtim.tv_nsec);
}

bool setLastWriteTime(std::u16string_view path, uint64_t windowsFileTime) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) return false;
    const auto times = modificationTimeOnly(windowsFileTime);
    return ::utimensat(AT_FDCWD, native->c_str(), times.data(), AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace lumbra::platform
