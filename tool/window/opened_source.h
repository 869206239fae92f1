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

// How the bytes are had: read from the file as they are asked for (to take a few entries out),
// or held in memory after one read of the whole file, for a build that copies entries from the
// very bytes that were checked.
enum class ReopenedBytes { readThroughTheFile, held };

std::variant<ReopenedSource, lumbra::edit::EditFailure> ReopenSource(
    const ArchiveContents& opened, ReopenedBytes bytes = ReopenedBytes::readThroughTheFile);

}  // namespace brimforge
