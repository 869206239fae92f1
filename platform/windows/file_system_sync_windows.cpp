#include <windows.h>

#include "platform/file_system_sync.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

HANDLE handleOf(std::intptr_t folder) { return reinterpret_cast<HANDLE>(folder); }

}  // namespace

// Writing data is the one right that flushing a folder needs, and the one that putting files in
// it needs anyway.
std::unique_ptr<FileSystemSync> FileSystemSync::open(std::u16string_view folder) {
    const std::wstring path = folder.empty() ? std::wstring(L".") : windows::wideFromUtf16(folder);
    const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<FileSystemSync>(new FileSystemSync(reinterpret_cast<NativeFile>(handle)));
}

FileSystemSync::~FileSystemSync() { CloseHandle(handleOf(folder_)); }

// Syncing a whole volume needs rights a user seldom has, so each file was flushed as its writing
// ended (ReplacingFile::finishWriting); what is left are the names, which flushing the folder
// makes durable. A file system that cannot flush a folder has only the write-through rename.
bool FileSystemSync::systemSync() {
    if (FlushFileBuffers(handleOf(folder_))) return true;
    const DWORD error = GetLastError();
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
}

}  // namespace lumbra::platform
