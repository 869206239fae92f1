// Where the entries' data lies in the data area.
#pragma once

#include <cstdint>
#include <vector>

#include "reader/archive_entry.h"
#include "reader/archive_fault.h"

namespace lumbra::archive {

// Marks as sound the entries whose data starts at a multiple of 16 inside the data area, ends
// inside it and overlaps no other sound entry's data; reports the others. Also reports data
// that is not where the packer puts it (each entry's right after the previous entry's, zero
// fill included) and a data area whose size differs from what the entries take.
// Once this has run, the sound entries' data ranges are disjoint, so reading all of them
// costs no more than the data area.
void checkEntryPlacement(std::vector<ArchiveEntry>& entries, uint32_t dataAreaSize,
                         FaultLog& faults);

}  // namespace lumbra::archive
