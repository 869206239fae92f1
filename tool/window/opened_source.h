// The archive the list was opened from, read again for a command that takes entries from it
// (a build, an extraction), and refused when it is no longer the file that was opened.
#pragma once

#include <variant>

#include "edit/edit_failure.h"
#include "edit/held_archive.h"
#include "tool/window/archive_contents.h"

namespace brimforge {

using ReopenedSource = lumbra::edit::HeldArchive;

// reading: through the file to take a few entries out, or held for a build that copies entries
// from the very bytes that were checked.
std::variant<ReopenedSource, lumbra::edit::EditFailure> ReopenSource(
    const ArchiveContents& opened,
    lumbra::edit::ArchiveReading reading = lumbra::edit::ArchiveReading::throughTheFile);

}  // namespace brimforge
