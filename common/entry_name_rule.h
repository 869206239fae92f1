// How a file's path becomes an entry's name and extension, and when two entries are one: the
// packing tool's rules, kept in one place so that every program that adds entries to an
// archive (the tool's window and list reader, lumbra's edit commands) accepts exactly the
// names the tool accepts and refuses exactly the duplicates it refuses.
#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace lumbra {

struct EntryNameParts {
    std::u16string name;
    std::u16string extension;
};

// The file part of the path is what follows its last "\", "/" or ":"; the name is the file
// part before its last "." (all of it when there is none) and the extension what follows that
// "." (empty when there is none). Whether they fit is entryNameFits' question.
EntryNameParts splitEntryName(std::u16string_view path);

// The 21+3 rule: at most 21 bytes of name and 3 of extension in the archive code page, which
// must hold every character of both.
bool entryNameFits(std::u16string_view name, std::u16string_view extension);

// Two entries whose keys are equal have the same name as the tool's duplicate check sees it:
// both parts with their letter case folded, nothing else changed.
struct EntryNameKey {
    std::u16string name;
    std::u16string extension;

    auto operator<=>(const EntryNameKey&) const = default;
};

EntryNameKey entryNameKey(std::u16string_view name, std::u16string_view extension);

}  // namespace lumbra
