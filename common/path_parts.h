// The parts of a path as the programs split it, on either separator whatever the system.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumbra {

inline constexpr std::u16string_view kPathSeparators = u"/\\";
// A name given for an archive entry also ends at a drive's ":" ("C:notes.txt").
inline constexpr std::u16string_view kPathSeparatorsAndDrive = u"/\\:";

// Whether c separates folders in a path, UTF-16 or 8-bit (a byte above 0x7F becomes a code
// point far beyond UTF-16 and is none).
constexpr bool isPathSeparator(char32_t c) {
    return c <= 0xFFFF && kPathSeparators.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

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

// The file part without its extension, as a folder named after the file takes it: "a.tar" of
// "x/a.tar.gz". A name whose only dot leads it (".profile") has no extension, and "." and ".."
// are their own stems.
constexpr std::u16string_view stemOf(std::u16string_view path) {
    const std::u16string_view file = path.substr(fileNameStart(path));
    if (file == u"." || file == u"..") return file;
    const size_t dot = file.rfind(u'.');
    return dot == 0 || dot == std::u16string_view::npos ? file : file.substr(0, dot);
}

}  // namespace lumbra
