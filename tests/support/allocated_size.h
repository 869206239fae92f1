// How much of the disk a file takes, which for a sparse file is less than its length: tests
// that write a file of several GiB as holes check that the file system keeps them as holes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace lumbra::test {

// The bytes the file system has allocated for the file; nullopt when it does not say.
std::optional<uint64_t> allocatedBytes(const std::filesystem::path& path);

}  // namespace lumbra::test
