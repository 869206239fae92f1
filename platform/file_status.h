// What the tool asks the file system about a path without opening it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumbra::platform {

enum class PathKind { missing, file, directory };

// Anything that is neither a folder nor a file that can be opened as one (a missing path, a
// path that cannot be looked up) is `missing`.
PathKind pathKind(std::u16string_view path);

enum class EntryKind { none, folder, other };

// What the directory entry at path is itself, a final link not followed: a link, even one
// whose target is gone, is `other`, as is every other entry that is no folder. `none` when
// nothing is there or the path cannot be looked up.
EntryKind entryKind(std::u16string_view path);

// The last-write time of the path's directory entry as a Windows file time: 100 ns units
// since 1601-01-01 UTC, no time-zone conversion. nullopt when nothing matches the path.
std::optional<uint64_t> lastWriteTime(std::u16string_view path);

// Sets the last-write time of the file at path (not of a link's target) from a Windows file
// time, to the system's precision. False when the path cannot be changed or the system cannot
// hold that time.
bool setLastWriteTime(std::u16string_view path, uint64_t windowsFileTime);

}  // namespace lumbra::platform
