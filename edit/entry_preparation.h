// One entry of an edit made ready for the packer: its stored bytes and the fields of its
// record. Codec requests only, so that entries may be prepared on several threads at once;
// the packer and the manager's hash slots are left to the writer's thread.
#pragma once

#include <cstdint>
#include <variant>

#include "edit/edit_failure.h"
#include "edit/edit_plan.h"
#include "edit/source_archive.h"
#include "lumbra/archive/byte_buffer.h"

namespace lumbra::edit {

struct PreparedEntry {
    archive::ByteBuffer stored;  // exactly the stored bytes
    uint32_t decodedSize = 0;
    int32_t encodeType = 0;
    int32_t crcFlag = 0;
    uint16_t crc = 0;
    uint64_t lastWriteTime = 0;
};

// A file as the packing tool's build makes it an entry: the pair's support asked first, the
// file read whole, encoded through the any index (or, pre-encoded, measured by the decoder),
// the CRC-16 of the stored bytes recorded with flag 1, and the file's last-write time.
std::variant<PreparedEntry, EditFailureKind> prepareFile(const FileEntry& file);

// An entry of the source with its stored bytes read again and checked against its CRC, so
// that an archive changed since it was read is noticed instead of copied.
std::variant<PreparedEntry, EditFailureKind> prepareCopy(const SourceArchive& source,
                                                        const CopiedEntry& copy);

}  // namespace lumbra::edit
