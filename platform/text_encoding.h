// The two 8-bit encodings that meet the system's UTF-16 text.
//
// The archive code page is what entry names and extensions are stored and measured in (the
// process's ANSI code page on Windows; on Linux CP932 unless the environment variable
// LUMBRA_CODEPAGE names another iconv encoding). A native path is what the file system takes
// (the ANSI code page on Windows, UTF-8 on Linux).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbra::platform {

// The name LUMBRA_CODEPAGE gives when it is not an encoding this system can convert; nullopt when
// the archive code page is usable (always on Windows). A program checks this before it reads or
// writes names: with an unknown code page every name would be refused or unreadable.
std::optional<std::string> unknownArchiveCodePage();

// nullopt when some character has no exact form in the archive code page (no best-fit
// substitutes) or the code page is unknown.
std::optional<std::string> toArchiveCodePage(std::u16string_view text);

// Bytes that are not valid in the archive code page become U+FFFD.
std::u16string fromArchiveCodePage(std::string_view text);

// nullopt when the path cannot be expressed for the file system.
std::optional<std::string> toNativePath(std::u16string_view path);

}  // namespace lumbra::platform
