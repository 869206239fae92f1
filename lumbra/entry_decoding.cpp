/*
 * Decodes the chosen entries one after another on the calling thread. A first pass selects them
 * and sums their stored sizes, because the progress bar is given its total before the second pass
 * reads, decodes and hands over each entry.
 */
#include "lumbra/entry_decoding.h"

#include <vector>

namespace lumbra::cli {

void decodeEntries(OpenedArchive& archive,
                   const std::function<bool(const archive::ArchiveEntry&)>& wanted,
                   const std::function<void(const archive::ArchiveEntry&, DecodedEntry&)>& onDecoded,
                   ProgressBar& progress) {
    std::vector<const archive::ArchiveEntry*> chosen;
    uint64_t total = 0;
    for (const auto& entry : archive.index.entries) {
        if (!entry.dataSound || !wanted(entry)) continue;
        chosen.push_back(&entry);
        total += entry.storedSize;
    }
    progress.start("decoding " + archive.name, total);
    uint64_t done = 0;
    for (const archive::ArchiveEntry* entry : chosen) {
        const auto stored = archive::readStoredBytes(archive.source, *entry);
        // With 300 stored bytes finished, a position of 50 moves the bar to 350.
        DecodedEntry decoded =
            decodeEntry(*entry, stored, [&](uint64_t position) { progress.update(done + position); });
        done += entry->storedSize;
        progress.update(done);
        onDecoded(*entry, decoded);
    }
}

}  // namespace lumbra::cli
