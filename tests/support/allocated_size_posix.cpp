/*
 * Turns the block count from stat into bytes, so holes in a sparse file add nothing to the result.
 */
#include <sys/stat.h>

#include "tests/support/allocated_size.h"

namespace lumbra::test {

std::optional<uint64_t> allocatedBytes(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<uint64_t>(info.st_blocks) * 512;  // st_blocks counts 512-byte units
}

}  // namespace lumbra::test
