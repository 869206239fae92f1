// Decoding an entry's stored bytes through the loaded codec plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reader/archive_entry.h"
#include "reader/byte_buffer.h"

namespace lumbra::cli {

struct DecodedEntry {
    archive::ByteBuffer bytes;  // exactly the entry's decoded size when there is no fault
    std::string fault;             // what went wrong, otherwise empty
    // From decodeEntries: the stored bytes it was decoded from, where they were not decoded in
    // place.
    archive::ByteBuffer stored;

    bool ok() const { return fault.empty(); }
};

// Called while decoding: stored bytes dealt with so far.
using DecodeProgress = std::function<void(uint64_t done)>;

// Asks the loaded plug-ins (the manager's any index) to decode the stored bytes. Before it
// allocates the decoded size it checks that the decoded length the plug-ins find by walking
// the data equals the size the record gives, so no record can make it allocate more than the
// data really decodes to. Faults: no plug-in for the type, data the plug-ins refuse, a decoded
// length other than the recorded size, a failed decode, memory that cannot be had.
DecodedEntry decodeEntry(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                         const DecodeProgress& progress = {});
// The same into destination, whose memory serves where it is large enough: memory that has
// been written before costs no page faults.
DecodedEntry decodeEntry(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                         archive::ByteBuffer destination, const DecodeProgress& progress = {});

// Whether decodeEntry turns the stored bytes into the decoded ones in their own buffer, so that
// decoding needs no second one.
bool decodesInPlace(const archive::ArchiveEntry& entry);

// The same, taking the stored bytes: Store and Not data, which a codec may transform in place,
// becomes the decoded bytes without a second buffer.
DecodedEntry decodeEntry(const archive::ArchiveEntry& entry, archive::ByteBuffer&& stored,
                         const DecodeProgress& progress = {});

}  // namespace lumbra::cli
