/*
 * Splits a path into an entry's name and extension, checks that both fit an archive record, and
 * builds the key that shows two entries to be duplicates.
 */
#include "common/entry_name_rule.h"

#include <algorithm>

#include "common/archive_format.h"
#include "common/case_folding.h"
#include "common/path_parts.h"
#include "platform/text_encoding.h"

namespace lumbra {
namespace {

// Replaces unit by unit, so the length never changes.
std::u16string folded(std::u16string_view text) {
    std::u16string result(text);
    std::ranges::transform(result, result.begin(), foldCase);
    return result;
}

}  // namespace

EntryNameParts splitEntryName(std::u16string_view path) {
    const std::u16string_view filePart = path.substr(fileNameStart(path, kPathSeparatorsAndDrive));
    // The last dot decides: "a.tar.gz" gives "a.tar" and "gz", and ".cfg" an empty name and "cfg".
    const size_t dot = filePart.rfind(u'.');
    if (dot == std::u16string_view::npos) return {std::u16string(filePart), {}};
    return {std::u16string(filePart.substr(0, dot)), std::u16string(filePart.substr(dot + 1))};
}

bool entryNameFits(std::u16string_view name, std::u16string_view extension) {
    const auto nameBytes = platform::toArchiveCodePage(name);
    const auto extensionBytes = platform::toArchiveCodePage(extension);
    // Sizes count encoded bytes, not UTF-16 units, and are read only once both conversions have
    // succeeded.
    return nameBytes && extensionBytes && nameBytes->size() <= archive::kNameSize &&
           extensionBytes->size() <= archive::kExtensionSize;
}

EntryNameKey entryNameKey(std::u16string_view name, std::u16string_view extension) {
    return {folded(name), folded(extension)};
}

}  // namespace lumbra
