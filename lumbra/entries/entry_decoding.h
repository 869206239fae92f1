// Going through an archive's entries with their decoded contents.
#pragma once

#include <functional>

#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoder.h"

namespace lumbra::cli {

// For each entry in table order whose data is sound and that `wanted` accepts: reads its
// stored bytes, decodes them and hands the result to onDecoded. progress counts the stored
// bytes; callers clear it before they print. Throws archive::ReadError when the file cannot
// be read.
//
// threads read and decode at once (0: one per core), so the archive's source is read from
// several threads. Whatever the count, wanted and onDecoded are called on the calling thread,
// in table order, with the same results; only a few entries wait decoded in memory at any time. afterDecoding, when given,
// runs on the decoding thread right after each decode, before onDecoded: work that may run on
// several threads at once because it touches nothing but what belongs to its entry.
using DecodedEntryStep = std::function<void(const archive::ArchiveEntry&, DecodedEntry&)>;
void decodeEntries(OpenedArchive& archive,
                   const std::function<bool(const archive::ArchiveEntry&)>& wanted,
                   const DecodedEntryStep& onDecoded, ProgressBar& progress, unsigned threads = 0,
                   const DecodedEntryStep& afterDecoding = {});

// Whether some loaded plug-in decodes the entry's type. An entry of another type is no damage:
// its data was checked against its CRC like any other.
bool decodableByPlugins(const archive::ArchiveEntry& entry);

// Decodes every entry that some plug-in decodes, as `test` does, and adds each failure to the
// archive's faults: an archive that still has none is sound to build on. Throws
// archive::ReadError when the file cannot be read.
void findDecodingFaults(OpenedArchive& archive, std::ostream& err);

}  // namespace lumbra::cli
