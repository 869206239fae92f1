// Going through an archive's entries with their decoded contents.
#pragma once

#include <functional>

#include "lumbra/archive_report.h"
#include "lumbra/entry_decoder.h"

namespace lumbra::cli {

// For each entry in table order whose data is sound and that `wanted` accepts: reads its
// stored bytes, decodes them and hands the result to onDecoded. progress counts the stored
// bytes; callers clear it before they print. Throws archive::ReadError when the file cannot
// be read.
void decodeEntries(OpenedArchive& archive,
                   const std::function<bool(const archive::ArchiveEntry&)>& wanted,
                   const std::function<void(const archive::ArchiveEntry&, DecodedEntry&)>& onDecoded,
                   ProgressBar& progress);

}  // namespace lumbra::cli
