// `lumbra diff A B`: what differs between two archives, entry by entry.
#pragma once

#include <ostream>
#include <string>

#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

// Entries are matched by their stored name and extension (byte for byte; the n-th of equal
// names in A with the n-th in B), so that an entry added in front does not make every later
// one differ. One line per entry that was removed, added or changed (position, encode type,
// sizes, CRC, last-write time, stored bytes), then a summary. Renames show as a removal and an
// addition. kExitSound when the archives are identical, kExitFaults when they differ,
// kExitError for usage and file errors and for a damaged archive (`test` shows its faults).
ExitCode runDiffCommand(const std::string& pathA, const std::string& pathB, std::ostream& out,
                        std::ostream& err);

}  // namespace lumbra::cli
