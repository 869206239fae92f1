// Building the list again when it came from an opened archive: rows that nobody changed are
// copied from that archive byte for byte through the edit core, the others are encoded (a
// replaced entry from its file, an entry with another type or level from its decoded bytes).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "edit/edit_failure.h"
#include "tool/window/archive_contents.h"
#include "tool/window/file_list_grid.h"

namespace brimforge {

struct RebuildOutcome {
    std::optional<lumbra::edit::EditFailure> failure;  // nullopt: the archive was written
    // The archive written, as the list shows it next: each row's level is the one it was
    // built with. Empty when it was written but cannot be read back.
    std::optional<ArchiveContents> written;
};

// opened: the archive the rows' origins point into. The plug-ins must be loaded. Writing over
// opened.path is safe: it stays as it was until the new archive replaces it whole. An archive
// that changed since it was opened is refused before anything is written.
RebuildOutcome RebuildArchive(const FileListGrid& grid, const ArchiveContents& opened,
                              std::u16string_view outputPath);

// The message for a failed rebuild, in the words of the packing tool's own build.
std::u16string RebuildFailureText(const lumbra::edit::EditFailure& failure);

}  // namespace brimforge
