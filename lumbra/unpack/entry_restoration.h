// How an unpacked entry comes back: which bytes its file holds, and the level its list line
// gives, found by decoding the entry and trying the levels its type declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "lumbra/plugin.h"
#include "reader/archive_entry.h"
#include "reader/byte_buffer.h"

namespace lumbra::cli {

enum class Restoration {
    reproduced,          // the file holds the contents, which the level encodes to the stored bytes
    noDecoder,           // no loaded plug-in decodes the type: the file holds the stored bytes
    noEncoder,           // no loaded plug-in encodes the type: the stored bytes, contents beside
    noReproducingLevel,  // data of another encoder: the stored bytes, contents beside
};

struct RestoredEntry {
    Restoration how = Restoration::noDecoder;
    // A pre-encoded line still names a level that the type declares: the tool checks it.
    int32_t level = 0;
    archive::ByteBuffer decoded;  // the contents, unless noDecoder

    bool preEncoded() const { return how != Restoration::reproduced; }
};

// Decodes the stored bytes through the loaded plug-ins and looks for the first level of pairs
// that encodes the contents back to them. Throws archive::ReadError when the entry does not
// decode: the archive was checked whole before anything is unpacked, so it changed meanwhile.
RestoredEntry restoreEntry(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                           std::span<const LBMP_EncodePair> pairs);

}  // namespace lumbra::cli
