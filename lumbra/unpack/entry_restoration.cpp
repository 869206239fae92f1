/*
 * Sorts an entry into one of the Restoration cases by asking, in this order, whether its type can
 * be decoded, whether it declares levels, and whether one of them encodes the contents back to the
 * stored bytes.
 */
#include "lumbra/unpack/entry_restoration.h"

#include <vector>

#include "lumbra/entries/entry_decoder.h"
#include "lumbra/manager.h"
#include "lumbra/unpack/encode_level.h"
#include "reader/archive_reader.h"

namespace lumbra::cli {

RestoredEntry restoreEntry(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                           std::span<const LBMP_EncodePair> pairs) {
    RestoredEntry restored;
    const std::vector<int32_t> levels = levelsOf(pairs, entry.encodeType);
    if (!levels.empty()) restored.level = levels.front();
    // The defaults stand on this way out: how stays noDecoder and decoded stays empty, though
    // level may already hold the first declared level.
    if (LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, entry.encodeType) == 0) return restored;

    DecodedEntry decoded = decodeEntry(entry, stored);
    if (!decoded.ok()) {
        throw archive::ReadError(archive::entryNumber(entry.index) + " changed: " + decoded.fault);
    }
    restored.decoded = std::move(decoded.bytes);
    if (levels.empty()) {
        restored.how = Restoration::noEncoder;
    } else if (const auto level = reproducingLevel(entry.encodeType, levels, restored.decoded, stored)) {
        restored.how = Restoration::reproduced;
        restored.level = *level;
    } else {
        restored.how = Restoration::noReproducingLevel;
    }
    return restored;
}

}  // namespace lumbra::cli
