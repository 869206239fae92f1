// The list file and the settings file with which the packing tool rebuilds an unpacked archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumbra::cli {

// One line of the list: what the packing tool needs to make one entry again.
struct RebuildLine {
    std::u16string path;  // the file, relative to the list's folder
    std::u16string name;
    std::u16string extension;
    int32_t encodeType = 0;
    int32_t level = 0;
    bool preEncoded = false;
};

// A field in the form the list reader gives back exactly: quoted, quotes doubled, when it holds
// a blank, a control character, a comma or a quote. UTF-8.
std::string listField(std::u16string_view text);

// The list file: one line per entry, in order, UTF-8, LF line ends.
std::string listFileText(std::span<const RebuildLine> lines);

// Settings under which that list rebuilds the archive: room for every entry, the plug-in
// folder (absolute, UTF-8) and the warning on a line the tool cannot add.
std::string settingsFileText(size_t entryCount, std::string_view pluginDirectory);

}  // namespace lumbra::cli
