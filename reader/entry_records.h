// Turning the entry table into entries, with the checks that need nothing but the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "reader/archive_entry.h"
#include "reader/archive_fault.h"

namespace lumbra::archive {

// table holds the records of every entry; the first starts at file offset tableOffset.
// Reports bytes after a name's or extension's end that are not zero, and CRC flags other than
// 0 and 1 or a CRC recorded under flag 0.
std::vector<ArchiveEntry> parseEntryRecords(std::span<const std::byte> table,
                                            uint64_t tableOffset, FaultLog& faults);

}  // namespace lumbra::archive
