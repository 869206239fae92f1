/*
 * Maps a whole disk file read-only and exposes its bytes as a MappedFile. Kind, size and mapping
 * all come from one file handle, so they describe the same file even if the path is renamed
 * meanwhile. Both handles close when open returns; the mapped view keeps the mapping alive until
 * the destructor unmaps it.
 */
#include <windows.h>

#include <cstdint>

#include "platform/mapped_file.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// CreateFileW reports failure as INVALID_HANDLE_VALUE and CreateFileMappingW as null, so both
// count as no handle.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

}  // namespace

std::optional<MappedFile> MappedFile::open(std::u16string_view path, bool& regularFile) {
    regularFile = false;
    if (path.empty()) return std::nullopt;
    // Others may go on reading the file; writers are kept out while it is mapped, since a
    // mapped file that shrinks cannot be read.
    const OwnedHandle file(CreateFileW(windows::wideFromUtf16(path).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    // Stays true if a later step fails, so the caller can tell a regular file that would not map
    // from something else.
    regularFile = true;
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Windows refuses to map an empty file, so this succeeds without a view and the destructor has
    // nothing to unmap.
    if (size == 0) return MappedFile({});
    if (size > SIZE_MAX) return std::nullopt;
    const OwnedHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping.valid()) return std::nullopt;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) return std::nullopt;
    return MappedFile({static_cast<const std::byte*>(view), static_cast<size_t>(size)});
}

MappedFile::~MappedFile() {
    if (!bytes_.empty()) UnmapViewOfFile(bytes_.data());
}

}  // namespace lumbra::platform
