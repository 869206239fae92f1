// Which file each entry of an unpacked archive goes to.
//
// An entry keeps its own name as its file name wherever that name is a safe, portable file name
// that no earlier file takes, as the file systems that ignore case compare names; any other
// entry gets a generated name ("entry-0007.txt"), and its true name stays in the list.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/archive_entry.h"

namespace lumbra::cli {

class UnpackNames {
public:
    // The names the folder holds besides the entries' files.
    explicit UnpackNames(std::initializer_list<std::u16string_view> reserved);

    // The entry's file name; "why" tells why it is not the entry's own name (empty when it is).
    struct Choice {
        std::u16string fileName;
        std::string why;
    };
    Choice forEntry(const archive::ArchiveEntry& entry);

    // A file beside the entry's file ("<file>.decoded"), or a generated name when that is taken.
    std::u16string beside(const archive::ArchiveEntry& entry, std::u16string_view fileName,
                          std::u16string_view suffix);

    // forEntry of every entry, in table order, ahead of the beside() calls that some of them
    // get once their contents are known, with the choices that one entry at a time would give.
    // Those calls can change a later choice only by taking its name, and they give only names
    // that end in the suffix: nullopt, with nothing claimed, where a choice ends in it.
    std::optional<std::vector<Choice>> forEveryEntry(std::span<const archive::ArchiveEntry> entries,
                                                     std::u16string_view besideSuffix);

private:
    bool claim(std::u16string_view fileName);
    std::u16string generated(const archive::ArchiveEntry& entry, std::u16string_view tail);

    std::set<std::u16string> claimed_;
};

}  // namespace lumbra::cli
