#include <windows.h>

#include "platform/process_lock.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

HANDLE handleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// The lock is the open handle itself: opened with no sharing but deletion, the file cannot be
// opened by anyone else while it is held, from the moment CreateFileW makes it, and the system
// closes the handle however the process ends. So no moment exists in which the file is there
// and unheld, and no byte range lock (LockFileEx) is needed beside it.
constexpr DWORD kLockAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
constexpr DWORD kLockSharing = FILE_SHARE_DELETE;

}  // namespace

std::optional<ProcessLock> ProcessLock::create(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    std::wstring native = windows::wideFromUtf16(path);
    const HANDLE file = CreateFileW(native.c_str(), kLockAccess, kLockSharing, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    return ProcessLock(reinterpret_cast<NativeFile>(file), std::move(native));
}

TakenLock ProcessLock::take(std::u16string_view path) {
    if (path.empty()) return {Attempt::failed, std::nullopt};
    std::wstring native = windows::wideFromUtf16(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        const DWORD error = GetLastError();
        const bool gone = attributes != INVALID_FILE_ATTRIBUTES || error == ERROR_FILE_NOT_FOUND ||
                          error == ERROR_PATH_NOT_FOUND;
        return {gone ? Attempt::missing : Attempt::failed, std::nullopt};
    }
    const HANDLE file = CreateFileW(native.c_str(), kLockAccess, kLockSharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return {Attempt::held, std::nullopt};
        const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {gone ? Attempt::missing : Attempt::failed, std::nullopt};
    }
    return {Attempt::taken, ProcessLock(reinterpret_cast<NativeFile>(file), std::move(native))};
}

ProcessLock::ProcessLock(ProcessLock&& other) noexcept : file_(other.file_), path_(std::move(other.path_)) {
    other.file_ = kNoFile;
}

ProcessLock::~ProcessLock() { release(); }

void ProcessLock::release() {
    if (file_ != kNoFile) CloseHandle(handleOf(file_));
    file_ = kNoFile;
}

// Marked for deletion through the held handle, which no one else can open: the name goes when
// the handle closes.
bool ProcessLock::removeFile() {
    if (file_ == kNoFile) return false;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    const bool marked = SetFileInformationByHandle(handleOf(file_), FileDispositionInfo, &disposition,
                                                   sizeof disposition) != 0;
    release();
    return marked;
}

}  // namespace lumbra::platform
