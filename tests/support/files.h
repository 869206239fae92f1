// Reading and writing whole files in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumbra::test {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
void writeFile(const std::filesystem::path& path, std::string_view text);
Bytes bytesOf(std::string_view text);

// A path from UTF-8 text, and a path's text as UTF-8. A narrow string names a file in the ANSI
// code page on Windows, so non-ASCII names in tests go through these.
std::filesystem::path utf8Path(std::string_view text);
std::string utf8Text(const std::filesystem::path& path);

// The names of everything in a folder, as UTF-8.
std::set<std::string> filesIn(const std::filesystem::path& folder);
// The same without the staging folder (".lumbra-partial-...") a writer keeps there while it
// runs: the names a user sees given.
std::set<std::string> namedFilesIn(const std::filesystem::path& folder);

// Whether text holds part anywhere: messages are checked piece by piece.
bool contains(std::string_view text, std::string_view part);

// Deterministic pseudo-random bytes for a given seed.
Bytes randomBytes(size_t size, uint32_t seed);

}  // namespace lumbra::test
