/*
 * Opens the file just to query its allocation size, which can differ from its length.
 */
#include <windows.h>

#include "tests/support/allocated_size.h"

namespace lumbra::test {

std::optional<uint64_t> allocatedBytes(const std::filesystem::path& path) {
    // Attribute access with full sharing lets the query work beside other handles that read, write
    // or delete the file.
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    FILE_STANDARD_INFO info{};
    const bool known = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) != 0;
    // Closed before the result is checked, so both outcomes release the handle.
    CloseHandle(file);
    if (!known) return std::nullopt;
    return static_cast<uint64_t>(info.AllocationSize.QuadPart);
}

}  // namespace lumbra::test
