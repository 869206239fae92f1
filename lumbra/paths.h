// File-system paths from the UTF-8 text that the commands work in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumbra::cli {

// The path in the file system's own encoding. Throws std::runtime_error for text that the
// file system cannot name.
std::filesystem::path toPath(std::string_view utf8);

// The path as UTF-8 text, for messages.
std::string toText(const std::filesystem::path& path);

}  // namespace lumbra::cli
