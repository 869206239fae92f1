/*
 * Counts every fault but stores only the first kKeptFaults, so total() can exceed the number that
 * sorted() returns.
 */
#include "reader/archive_fault.h"

#include <algorithm>

namespace lumbra::archive {

void FaultLog::add(std::optional<uint32_t> entry, uint64_t offset, std::string message,
                   FaultKind kind) {
    ++total_;
    if (kind == FaultKind::crc) ++crcMismatches_;
    if (faults_.size() < kKeptFaults) faults_.push_back({entry, offset, std::move(message)});
}

std::vector<ArchiveFault> FaultLog::sorted() const {
    std::vector<ArchiveFault> result = faults_;
    // Sorts the copy, leaving faults_ in the order found for later add() calls.
    std::stable_sort(result.begin(), result.end(),
                     [](const ArchiveFault& a, const ArchiveFault& b) { return a.offset < b.offset; });
    return result;
}

}  // namespace lumbra::archive
