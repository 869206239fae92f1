// The parts of a path as the programs split it, on either separator whatever the system.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumbra {

inline constexpr std::u16string_view kPathSeparators = u"/\\";
// A name given for an archive entry also ends at a drive's ":" ("C:notes.txt").
inline constexpr std::u16string_view kPathSeparatorsAndDrive = u"/\\:";

// Where the file part starts: just after the last of the separators, or 0 when there is none.
constexpr size_t fileNameStart(std::u16string_view path,
                               std::u16string_view separators = kPathSeparators) {
    const size_t separator = path.find_last_of(separators);
    return separator == std::u16string_view::npos ? 0 : separator + 1;
}

// The folder part with its last separator; empty for a bare name.
constexpr std::u16string_view folderOf(std::u16string_view path) {
    return path.substr(0, fileNameStart(path));
}

}  // namespace lumbra
