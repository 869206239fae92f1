#include "platform/file_status.h"
#include "platform/windows/find_handle.h"
#include "platform/windows/windows_file_time.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// A path with a wildcard would make the directory search below report some other entry.
bool hasWildcard(std::u16string_view path) {
    return path.find_first_of(u"*?") != std::u16string_view::npos;
}

}  // namespace

PathKind pathKind(std::u16string_view path) {
    if (path.empty() || hasWildcard(path)) return PathKind::missing;
    const DWORD attributes = GetFileAttributesW(windows::wideFromUtf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::directory : PathKind::file;
}

EntryKind entryKind(std::u16string_view path) {
    if (path.empty() || hasWildcard(path)) return EntryKind::none;
    // The attributes are the entry's own: a link to a folder is a folder with a reparse point.
    const DWORD attributes = GetFileAttributesW(windows::wideFromUtf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::none;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::folder : EntryKind::other;
}

std::optional<uint64_t> lastWriteTime(std::u16string_view path) {
    if (path.empty() || hasWildcard(path)) return std::nullopt;
    // The time of the directory entry, as the product has always taken it, not of an open file.
    WIN32_FIND_DATAW found{};
    if (!windows::findFirstFile(windows::wideFromUtf16(path), found)) return std::nullopt;
    return (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
           found.ftLastWriteTime.dwLowDateTime;
}

bool setLastWriteTime(std::u16string_view path, uint64_t windowsFileTime) {
    const auto time = windows::systemFileTime(windowsFileTime);
    if (path.empty() || hasWildcard(path) || !time) return false;
    // The entry itself, not a link's target; a folder opens only with backup semantics.
    HANDLE file = CreateFileW(windows::wideFromUtf16(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool set = SetFileTime(file, nullptr, nullptr, &*time) != 0;
    return CloseHandle(file) != 0 && set;
}

}  // namespace lumbra::platform
