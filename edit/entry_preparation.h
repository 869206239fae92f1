// One entry of an edit made ready for the packer: its stored bytes and the fields of its
// record. Codec requests only, so that entries may be prepared on several threads at once;
// the packer and the manager's hash slots are left to the writer's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "edit/edit_failure.h"
#include "edit/edit_plan.h"
#include "edit/entry_buffer.h"
#include "edit/source_archive.h"

namespace lumbra::edit {

struct PreparedEntry {
    // The stored bytes of a file entry; a copy's lie in the source or in the block its caller gave.
    EntryBuffer owned;
    // Exactly the stored bytes: in owned (whose memory a move keeps), the source or that block.
    std::span<const std::byte> stored;
    uint32_t decodedSize = 0;
    int32_t encodeType = 0;
    int32_t crcFlag = 0;
    uint16_t crc = 0;
    uint64_t lastWriteTime = 0;
};

// A file as the packing tool's build makes it an entry: encoded as FileEncoder encodes it, the
// CRC-16 of the stored bytes recorded with flag 1, and the file's last-write time.
std::variant<PreparedEntry, EditFailureKind> prepareFile(const FileEntry& file);

// The room a copied entry needs for its stored bytes, for the caller to set aside: its stored
// size, or 0 when the source holds its bytes (or the entry is not in the source).
size_t roomForCopy(const SourceArchive& source, const CopiedEntry& copy);

// An entry of the source. Where the source holds the file's bytes, its stored bytes are those
// the index checked, where they lie. Otherwise they are read again into `room` (roomForCopy
// bytes) and checked against its CRC, so that an archive changed since it was read is noticed
// instead of copied. Copies share one block of memory: a block per entry would cost a page fault
// for every page of every entry, which on a virtual machine costs more than reading the bytes.
std::variant<PreparedEntry, EditFailureKind> prepareCopy(const SourceArchive& source,
                                                        const CopiedEntry& copy,
                                                        std::span<std::byte> room);

}  // namespace lumbra::edit
