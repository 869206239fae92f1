/*
 * Decides whether an entry can be packed again from its contents or must keep its stored bytes.
 * restoreEntry rules out the cases in order, no decoder, failed decoding, no encoder, and only
 * then pays for trial encodes.
 */
#include "lumbra/unpack/entry_restoration.h"

#include <vector>

#include "lumbra/entries/entry_decoding.h"
#include "lumbra/unpack/encode_level.h"
#include "reader/archive_reader.h"

namespace lumbra::cli {

RestoredEntry restoreEntry(const archive::ArchiveEntry& entry, const DecodedEntry& decoded,
                           std::span<const LBMP_EncodePair> pairs, archive::ByteBuffer& scratch) {
    RestoredEntry restored;
    const std::vector<int32_t> levels = levelsOf(pairs, entry.encodeType);
    // The first declared level stands unless a try finds a better one; with no declared level it
    // stays 0.
    if (!levels.empty()) restored.level = levels.front();
    // Must precede the check of decoded.ok(), or an entry that has no decoder would be reported as
    // changed.
    if (!decodableByPlugins(entry)) return restored;

    if (!decoded.ok()) {
        throw archive::ReadError(archive::entryNumber(entry.index) + " changed: " + decoded.fault);
    }
    if (levels.empty()) {
        restored.how = Restoration::noEncoder;
    } else if (const auto level = reproducingLevel(entry.encodeType, levels, decoded.bytes, decoded.stored, scratch)) {
        restored.how = Restoration::reproduced;
        restored.level = *level;
    } else {
        restored.how = Restoration::noReproducingLevel;
    }
    return restored;
}

uint64_t restorationScratchSize(const archive::ArchiveEntry& entry, std::span<const LBMP_EncodePair> pairs) {
    return reproducingLevelScratchSize(entry.encodeType, levelsOf(pairs, entry.encodeType), entry.decodedSize);
}

}  // namespace lumbra::cli
