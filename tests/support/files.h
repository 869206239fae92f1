// Reading and writing whole files in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace lumbra::test {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
void writeFile(const std::filesystem::path& path, std::string_view text);
Bytes bytesOf(std::string_view text);

// Deterministic pseudo-random bytes for a given seed.
Bytes randomBytes(size_t size, uint32_t seed);

}  // namespace lumbra::test
