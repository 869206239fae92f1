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

}  // namespace lumbra::platform
