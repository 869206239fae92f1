// File-system paths from the UTF-8 text that the commands work in.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace lumbra::cli {

// The path in the file system's own encoding. Throws std::runtime_error for text that the
// file system cannot name.
std::filesystem::path toPath(std::string_view utf8);

// The path as UTF-8 text, for messages.
std::string toText(const std::filesystem::path& path);

// Makes the folder a command writes into, with its parents; false after a message on err when
// it cannot be made or is no folder.
bool prepareOutputFolder(const std::string& folder, std::ostream& err);

}  // namespace lumbra::cli
