// Making the folder a program writes into, and tidying up what a program put there for itself.
#pragma once

#include <string_view>
#include <system_error>

namespace lumbra::platform {

// Makes the folder at path together with every missing folder above it. No error when it is a
// folder already; otherwise the system's reason why it is not one afterwards.
std::error_code createDirectories(std::u16string_view path);

// Makes one new folder at path, whose parent must exist. errc::file_exists when anything is
// there already, so that a folder that two programs make at once belongs to one of them.
std::error_code createNewDirectory(std::u16string_view path);

// Removes the file (or link) at path; false when it is not removed (gone already included).
bool removeFile(std::u16string_view path);

// Removes the folder at path when it is empty; false when it is not removed.
bool removeEmptyDirectory(std::u16string_view path);

}  // namespace lumbra::platform
