// How an unpacked entry comes back: which bytes its file holds, and the level its list line
// gives, found by trying the levels its type declares on the decoded contents.
#pragma once

#include <cstdint>
#include <span>

#include "lumbra/entries/entry_decoder.h"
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

    bool preEncoded() const { return how != Restoration::reproduced; }
};

// Looks for the first level of pairs that encodes the decoded contents back to the stored
// bytes. decoded: what decoding the entry gave, with its stored bytes kept. Throws
// archive::ReadError when the entry did not decode although a plug-in decodes its type: the
// archive was checked whole before anything is unpacked, so it changed meanwhile. Each try
// costs one encode of the contents, into scratch; any thread may run it.
RestoredEntry restoreEntry(const archive::ArchiveEntry& entry, const DecodedEntry& decoded,
                           std::span<const LBMP_EncodePair> pairs, archive::ByteBuffer& scratch);

// The scratch that restoreEntry needs for the entry: the encode buffer of its largest try.
uint64_t restorationScratchSize(const archive::ArchiveEntry& entry, std::span<const LBMP_EncodePair> pairs);

}  // namespace lumbra::cli
