// Turning a path into the one the system would use for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbra::platform {

// The separator the system itself writes between folders.
#if defined(_WIN32)
inline constexpr char16_t kPreferredSeparator = u'\\';
#else
inline constexpr char16_t kPreferredSeparator = u'/';
#endif

// The path taken from the current folder when it is relative; no link is resolved and nothing
// needs to exist. The path as it is when it is empty or the system cannot tell the current
// folder.
std::u16string absolutePath(std::u16string_view path);

// The full path of the existing file or folder with every link resolved, which names it
// whatever way leads there; nullopt when nothing is there or the system cannot tell.
std::optional<std::u16string> canonicalPath(std::u16string_view path);

}  // namespace lumbra::platform
