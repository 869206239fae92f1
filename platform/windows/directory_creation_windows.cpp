#include <windows.h>

#include "platform/directory_creation.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {

std::error_code createDirectories(std::u16string_view path) {
    if (path.empty()) return std::make_error_code(std::errc::invalid_argument);
    const std::wstring wide = windows::wideFromUtf16(path);
    // Every folder on the way is tried (a drive "C:" or a share refuses harmlessly); a failure
    // counts only when the last folder is not there in the end.
    DWORD lastError = ERROR_SUCCESS;
    for (size_t end = wide.find_first_of(L"\\/", 1);; end = wide.find_first_of(L"\\/", end + 1)) {
        const std::wstring folder = wide.substr(0, end);
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            lastError = GetLastError();
        }
        if (end == std::wstring::npos) break;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {};
    }
    return {static_cast<int>(lastError != ERROR_SUCCESS ? lastError : ERROR_DIRECTORY),
            std::system_category()};
}

std::error_code createNewDirectory(std::u16string_view path) {
    if (path.empty()) return std::make_error_code(std::errc::invalid_argument);
    if (CreateDirectoryW(windows::wideFromUtf16(path).c_str(), nullptr)) return {};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(error), std::system_category()};
}

bool removeFile(std::u16string_view path) {
    return !path.empty() && DeleteFileW(windows::wideFromUtf16(path).c_str()) != 0;
}

bool removeEmptyDirectory(std::u16string_view path) {
    return !path.empty() && RemoveDirectoryW(windows::wideFromUtf16(path).c_str()) != 0;
}

}  // namespace lumbra::platform
