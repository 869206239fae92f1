// Going through an archive's entries with their decoded contents.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoder.h"

namespace lumbra::cli {

// What decodeEntries holds of entries' bytes at once (stored bytes read ahead, decoded bytes
// not yet handed over, the one being handed over among them, and spare buffers kept for reuse)
// stays within this, unless one entry needs more by itself: then it is decoded alone, and that
// entry's stored and decoded bytes are the most held. Sizes come from the entry records,
// which bound what decoding allocates (see decodeEntry).
inline constexpr uint64_t kDecodingMemoryLimit = 256u << 20;

// What a caller may set, and read back, of the resources decodeEntries uses.
struct DecodingResources {
    uint64_t memoryLimit = kDecodingMemoryLimit;
    // Starts one decoding thread; tests stand in for a system that has none left to give.
    std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> work) {
        return std::thread(std::move(work));
    };
    // Read back: the most bytes of entries held at once, by the records' sizes and the
    // capacity of the spare buffers, and the threads that decoded (the calling one included).
    uint64_t peakMemory = 0;
    unsigned threadsUsed = 0;
};

// For each entry in table order whose data is sound and that `wanted` accepts: reads its
// stored bytes, decodes them and hands the result to onDecoded. progress counts the stored
// bytes; callers clear it before they print. Throws archive::ReadError when the file cannot
// be read.
//
// threads read and decode at once (0: one per core), so the archive's source is read from
// several threads; when the system cannot start that many, those that started do the work,
// the calling thread at least. Whatever the count, wanted and onDecoded are called on the
// calling thread, in table order, with the same results; only a few entries wait decoded in
// memory at any time (see kDecodingMemoryLimit). afterDecoding, when given, runs on the
// decoding thread right after each decode, before onDecoded: work that may run on several
// threads at once because it touches nothing but what belongs to its entry.
using DecodedEntryStep = std::function<void(const archive::ArchiveEntry&, DecodedEntry&)>;
void decodeEntries(OpenedArchive& archive,
                   const std::function<bool(const archive::ArchiveEntry&)>& wanted,
                   const DecodedEntryStep& onDecoded, ProgressBar& progress, unsigned threads = 0,
                   const DecodedEntryStep& afterDecoding = {}, DecodingResources* resources = nullptr);

// Whether some loaded plug-in decodes the entry's type. An entry of another type is no damage:
// its data was checked against its CRC like any other.
bool decodableByPlugins(const archive::ArchiveEntry& entry);

// Decodes every entry that some plug-in decodes, as `test` does, and adds each failure to the
// archive's faults: an archive that still has none is sound to build on. Throws
// archive::ReadError when the file cannot be read.
void findDecodingFaults(OpenedArchive& archive, std::ostream& err);

}  // namespace lumbra::cli
