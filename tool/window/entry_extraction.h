// Writing rows of the list as files, with the rules of `lumbra extract`: names that could leave
// the folder refused, a name that a case-blind file system takes for an earlier one refused, an
// existing file replaced only when the caller says so. Each row gives what the next build would
// hold: an entry of the opened archive decoded, or the file that a row names.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_failure.h"
#include "tool/window/archive_contents.h"
#include "tool/window/file_list_grid.h"

namespace brimforge {

struct ExtractionResult {
    // The opened archive could not be read again (changed, gone): nothing was written.
    std::optional<lumbra::edit::EditFailure> failure;
    std::vector<std::u16string> written;   // the files written, in row order
    std::vector<std::u16string> problems;  // "name.ext: why" for every row not written
};

// Asked for each file that exists already: whether to replace it.
using ReplaceQuestion = std::function<bool(const std::u16string& path)>;

ExtractionResult ExtractRows(const FileListGrid& grid, const std::optional<ArchiveContents>& opened,
                             std::span<const int32_t> rows, std::u16string_view folder,
                             const ReplaceQuestion& mayReplace);

}  // namespace brimforge
