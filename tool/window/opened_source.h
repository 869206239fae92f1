// The archive the list was opened from, read again for a command that takes entries from it
// (a build, an extraction), and refused when it is no longer the file that was opened.
#pragma once

#include <variant>

#include "edit/edit_failure.h"
#include "reader/archive_reader.h"
#include "reader/byte_source.h"
#include "tool/window/archive_contents.h"

namespace brimforge {

struct ReopenedSource {
    lumbra::archive::FileSource source;
    lumbra::archive::ArchiveIndex index;
};

std::variant<ReopenedSource, lumbra::edit::EditFailure> ReopenSource(const ArchiveContents& opened);

}  // namespace brimforge
