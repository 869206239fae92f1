/*
 * Decides which entries' data may be read and reports data that is out of place. Each entry is
 * first checked alone against the data area, then the survivors against each other, and last the
 * whole table against the packer's layout. The first two steps settle dataSound; the last only
 * adds faults. A shared list of entries already reported keeps the layout check from faulting the
 * same offset twice.
 */
#include "reader/entry_placement.h"

#include <algorithm>
#include <string>

#include "common/archive_format.h"
#include "reader/archive_reader.h"

namespace lumbra::archive {
namespace {

uint64_t dataOffsetField(const ArchiveEntry& entry) {
    return entry.recordOffset + record_field::kDataOffset;
}

// Widened to 64 bits before adding, since two 32-bit fields can sum past 4 GiB and would wrap to a
// small, seemingly valid end.
uint64_t dataEnd(const ArchiveEntry& entry) { return uint64_t{entry.dataOffset} + entry.storedSize; }

uint64_t paddedEnd(const ArchiveEntry& entry) {
    return entry.dataOffset + paddedSize(entry.storedSize);
}

// Inside the data area and aligned: the checks that need only the entry itself.
bool checkBounds(const ArchiveEntry& entry, uint32_t dataAreaSize, FaultLog& faults) {
    // An empty entry may start exactly at the end of the data area. The early return leaves an
    // entry with at most one fault from here.
    if (dataEnd(entry) > dataAreaSize) {
        faults.add(entry.index, dataOffsetField(entry),
                   "data of " + std::to_string(entry.storedSize) + " bytes at data offset " +
                       std::to_string(entry.dataOffset) + " runs past the end of the " +
                       std::to_string(dataAreaSize) + "-byte data area");
        return false;
    }
    if (entry.dataOffset % kDataAlignment != 0) {
        faults.add(entry.index, dataOffsetField(entry),
                   "data offset " + std::to_string(entry.dataOffset) +
                       " is not a multiple of 16");
        return false;
    }
    return true;
}

// Of two entries whose data overlaps, the one that starts later (or, at the same start, comes
// later in the table) loses its soundness.
void rejectOverlaps(std::vector<ArchiveEntry>& entries, std::vector<bool>& reported,
                    FaultLog& faults) {
    std::vector<ArchiveEntry*> placed;
    for (auto& entry : entries) {
        // Empty data covers no bytes and so overlaps nothing; entries already out of bounds must
        // not cost a good one its soundness.
        if (entry.dataSound && entry.storedSize > 0) placed.push_back(&entry);
    }
    std::sort(placed.begin(), placed.end(), [](const ArchiveEntry* a, const ArchiveEntry* b) {
        return a->dataOffset != b->dataOffset ? a->dataOffset < b->dataOffset
                                              : a->index < b->index;
    });
    const ArchiveEntry* furthest = nullptr;
    for (ArchiveEntry* entry : placed) {
        // Kept entries are disjoint and sorted, so the last one kept has the furthest end and one
        // comparison is enough. A rejected entry never becomes furthest: with data at 0-64, 48-80
        // and 64-96, the second is rejected and the third is kept, although it overlaps the
        // second.
        if (furthest != nullptr && entry->dataOffset < dataEnd(*furthest)) {
            faults.add(entry->index, dataOffsetField(*entry),
                       "data overlaps the data of " + entryNumber(furthest->index));
            entry->dataSound = false;
            reported[entry->index] = true;
        } else {
            furthest = entry;
        }
    }
}

// The packer puts each entry's data right after the previous entry's zero fill.
void checkSequence(const std::vector<ArchiveEntry>& entries, const std::vector<bool>& reported,
                   FaultLog& faults) {
    for (size_t i = 0; i < entries.size(); ++i) {
        // Goes by table order, not by offset, and uses the previous entry's recorded place even if
        // that was faulted. An entry at 48 after 16 bytes at 0 is reported here but stays sound.
        const uint64_t expected = i == 0 ? 0 : paddedEnd(entries[i - 1]);
        if (reported[i] || entries[i].dataOffset == expected) continue;
        faults.add(entries[i].index, dataOffsetField(entries[i]),
                   "data offset " + std::to_string(entries[i].dataOffset) + ", but " +
                       (i == 0 ? std::string("the first entry's data starts at 0")
                               : "the data of " + entryNumber(entries[i - 1].index) +
                                     " with its zero fill ends at " + std::to_string(expected)));
    }
}

}  // namespace

void checkEntryPlacement(std::vector<ArchiveEntry>& entries, uint32_t dataAreaSize,
                         FaultLog& faults) {
    std::vector<bool> reported(entries.size(), false);
    for (auto& entry : entries) {
        entry.dataSound = checkBounds(entry, dataAreaSize, faults);
        // Set by entry.index but read by position in checkSequence, so each entry's index must
        // equal its place in the vector.
        reported[entry.index] = !entry.dataSound;
    }
    // Needs the dataSound values from the loop above, and must fill in reported before
    // checkSequence reads it.
    rejectOverlaps(entries, reported, faults);
    checkSequence(entries, reported, faults);

    const uint64_t taken = entries.empty() ? 0 : paddedEnd(entries.back());
    if (taken != dataAreaSize) {
        faults.add(std::nullopt, header_field::kDataAreaSize,
                   "the data area is " + std::to_string(dataAreaSize) +
                       " bytes, but the entries' data with its zero fill takes " +
                       std::to_string(taken));
    }
}

}  // namespace lumbra::archive
