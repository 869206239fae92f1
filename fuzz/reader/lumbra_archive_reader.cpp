// Reads arbitrary bytes as an archive. The reader must neither crash nor read outside the
// input (a ReadError from the memory source would mean it tried), and what it calls sound
// must be internally consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "reader/archive_reader.h"

using namespace lumbra::archive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    MemorySource source(bytes);
    const ArchiveIndex archive = readArchive(source);

    const size_t expectedEntries = archive.tableFound ? archive.header.entryCount : 0;
    if (archive.entries.size() != expectedEntries) std::abort();
    for (const ArchiveEntry& entry : archive.entries) {
        if (!entry.dataSound) continue;
        // Sound data lies inside the data area, so reading it stays inside the input.
        if (entry.dataOffset + uint64_t{entry.storedSize} > archive.header.dataAreaSize) std::abort();
        const auto stored = readStoredBytes(source, entry);
        if (stored.size() != entry.storedSize) std::abort();
    }
    if (archive.sound() && !archive.tableFound) std::abort();
    return 0;
}
