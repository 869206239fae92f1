// The one pass over an archive's bytes that checks what the records say about them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "reader/archive_entry.h"
#include "reader/archive_fault.h"
#include "reader/archive_reader.h"
#include "reader/byte_source.h"

namespace lumbra::archive {

// Reads every byte before the closing CRC once, in fixed-size chunks, and checks the closing
// CRC-16, the CRC-16 of each sound entry that records one (an entry that fails it is no longer
// sound), and that the data area holds zeros wherever no sound entry's data lies. The entries'
// placement must have been checked (their sound data ranges are disjoint).
//
// dataSums, when given, holds by entry index the CRC-16 started from 0 of each sound entry's
// stored bytes, computed beforehand (on several threads, say); it is used only where the source
// holds its bytes in memory, whose entries' data is then not summed again.
void scanArchiveBytes(ByteSource& source, uint32_t dataAreaSize,
                      std::vector<ArchiveEntry>& entries, FaultLog& faults,
                      const ReadProgress& progress, std::span<const uint16_t> dataSums = {});

}  // namespace lumbra::archive
