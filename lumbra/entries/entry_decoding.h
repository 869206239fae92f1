// Going through an archive's entries with their decoded contents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoder.h"
#include "lumbra/files/stop_request.h"
#include "reader/byte_buffer.h"

namespace lumbra::cli {

// What decodeEntries holds of entries' bytes at once (stored bytes read ahead, decoded bytes
// not yet handed over, the one being handed over among them, the scratch of the step after
// decoding, and spare buffers kept for reuse) stays within this, unless one entry needs more
// by itself: then it is decoded alone, and that entry's own bytes are the most held. Sizes
// come from the entry records, which bound what decoding allocates (see decodeEntry).
inline constexpr uint64_t kDecodingMemoryLimit = 256u << 20;

// What a caller may set, and read back, of the resources decodeEntries uses.
struct DecodingResources {
    uint64_t memoryLimit = kDecodingMemoryLimit;
    // Starts one decoding thread; tests stand in for a system that has none left to give.
    std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> work) {
        return std::thread(std::move(work));
    };
    // Read back: the most bytes of entries held at once, by the records' sizes, the scratch
    // asked for and the capacity of the spare buffers, and the threads that decoded (the
    // calling one included).
    uint64_t peakMemory = 0;
    unsigned threadsUsed = 0;
};

using DecodedEntryStep = std::function<void(const archive::ArchiveEntry&, DecodedEntry&)>;

// Work on the decoding threads, right after each decode and before onDecoded: work that may run
// on several threads at once because it touches nothing but what belongs to its entry.
struct AfterDecoding {
    // scratch: a buffer of the entry's scratchSize or larger, whatever it holds, for the step
    // to use as it likes; it is kept for later entries.
    std::function<void(const archive::ArchiveEntry&, DecodedEntry&, archive::ByteBuffer& scratch)> step = {};
    // Whether step and onDecoded see the stored bytes too, in DecodedEntry::stored: no entry is
    // then decoded in place, and memory that runs out for its stored bytes is an error of the
    // run (archive::EntryMemoryError), not of the entry.
    bool keepsStoredBytes = false;
    // The most bytes the step needs for an entry beside its stored and decoded bytes: charged
    // with them while the entry is in flight. Called on the calling thread.
    std::function<uint64_t(const archive::ArchiveEntry&)> scratchSize = {};
};

struct DecodingOptions {
    // Threads that read and decode at once; 0: one per core.
    unsigned threads = 0;
    // The progress bar's stage: "<label> <archive name>".
    std::string progressLabel = "decoding";
    // Asked before each entry is handed to onDecoded; none: the run is never stopped. Before
    // afterDecoding: copied after it, a caller's function makes the i686 compiler take
    // afterDecoding's unnamed members for uninitialised (-Wmaybe-uninitialized).
    StopRequest stopSignal = {};
    AfterDecoding afterDecoding = {};
    DecodingResources* resources = nullptr;
};

// For each entry in table order whose data is sound and that `wanted` accepts: reads its
// stored bytes, decodes them and hands the result to onDecoded. progress counts the stored
// bytes; callers clear it before they print. Throws archive::ReadError when the file cannot
// be read.
//
// The options' threads read and decode at once, so the archive's source is read from several
// threads; when the system cannot start that many, those that started do the work, the
// calling thread at least. Whatever the count, wanted and onDecoded are called on the calling
// thread, in table order, with the same results; only a few entries wait decoded in memory at
// any time (see kDecodingMemoryLimit). What the afterDecoding step throws is thrown on the
// calling thread in the entry's turn, as a failed read is.
//
// A stop signal that the options' stopSignal gives ends the run before the entry whose turn
// it is: no more entries are handed over, those under way finish their decode and their step
// after it, and the signal is returned. 0 when every entry was handed over.
int decodeEntries(OpenedArchive& archive,
                   const std::function<bool(const archive::ArchiveEntry&)>& wanted,
                   const DecodedEntryStep& onDecoded, ProgressBar& progress,
                   const DecodingOptions& options = {});

// Whether some loaded plug-in decodes the entry's type. An entry of another type is no damage:
// its data was checked against its CRC like any other.
bool decodableByPlugins(const archive::ArchiveEntry& entry);

// Decodes every entry that some plug-in decodes, as `test` does, on `threads` threads (0: one
// per core), and adds each failure to the archive's faults: an archive that still has none is
// sound to build on. Throws archive::ReadError when the file cannot be read.
void findDecodingFaults(OpenedArchive& archive, std::ostream& err, unsigned threads = 0);

}  // namespace lumbra::cli
