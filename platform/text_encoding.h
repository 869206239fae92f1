// The two 8-bit encodings that meet the system's UTF-16 text.
//
// The archive code page is what entry names and extensions are stored and measured in (the
// process's ANSI code page on Windows; on Linux CP932 unless the environment variable
// LUMBRA_CODEPAGE names another iconv encoding). A native path is the 8-bit path that the
// manager's "A" functions take: the ANSI code page on Windows, the file system's own bytes on
// Linux. Everything else in the programs keeps its paths in UTF-16 and hands them to platform/
// as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_sink.h"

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

// The characters of archive text into sink, and each byte that forms no character in the
// archive code page (where fromArchiveCodePage puts U+FFFD) as that byte, so that a display
// can say which bytes they were.
void readArchiveCodePage(std::string_view text, TextSink& sink);

// The path as the file system's 8-bit form. On Windows that is the ANSI code page, without
// look-alike substitutes. On Linux it is the UTF-8 form with every backslash turned into a
// slash: the programs' paths are written the Windows way as well (a plug-in folder "Plugins\"),
// and Linux is the one place a backslash would otherwise be taken as part of a name. Every
// Linux file call of platform/ goes through this one rule. nullopt when the path cannot be
// expressed that way (a character outside the ANSI code page; a lone surrogate).
std::optional<std::string> toNativePath(std::u16string_view path);

// The UTF-16 path that an 8-bit native path names: its inverse, for the "A" functions that
// hand such a path on to platform/. nullopt for bytes that are no text in that form (invalid
// UTF-8 on Linux, bytes the ANSI code page does not define on Windows), which would otherwise
// name some other file.
std::optional<std::u16string> fromNativePath(std::string_view path);

}  // namespace lumbra::platform
