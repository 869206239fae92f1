// `lumbra list FILE`: one row per entry and a total row.
#pragma once

#include <ostream>
#include <string>

#include "lumbra/program/exit_code.h"
#include "reader/archive_reader.h"

namespace lumbra::cli {

// The table: name.ext, encode type, decoded size, stored size, ratio (stored to decoded), CRC
// ("-" when none is recorded), last-write time in local ISO 8601; then the totals.
std::string formatEntryTable(const archive::ArchiveIndex& archive);

// Lists the archive on out. Its faults go to err; kExitFaults when there are any, kExitError
// when the file cannot be read.
ExitCode runListCommand(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace lumbra::cli
