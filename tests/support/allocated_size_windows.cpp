#include <windows.h>

#include "tests/support/allocated_size.h"

namespace lumbra::test {

std::optional<uint64_t> allocatedBytes(const std::filesystem::path& path) {
    DWORD high = 0;
    const DWORD low = GetCompressedFileSizeW(path.c_str(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return std::nullopt;
    return (uint64_t{high} << 32) | low;
}

}  // namespace lumbra::test
