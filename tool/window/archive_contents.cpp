/*
 * Opens an archive and turns its entries into list rows, or says why it cannot.
 * OpenArchiveContents takes the stamp, checks the first bytes, reads the index and then has
 * listEntry decode the entries and look for their levels. Faults are collected rather than thrown,
 * and a single decode fault refuses the whole archive, so contents never hold a partial list. Read
 * errors arrive as exceptions and become a refusal as well.
 */
#include "tool/window/archive_contents.h"

#include <algorithm>

#include "reader/archive_reader.h"
#include "lumbra/unpack/encode_level.h"
#include "lumbra/entries/entry_decoder.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/manager.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace brimforge {
namespace {

namespace archive = lumbra::archive;
namespace cli = lumbra::cli;
namespace platform = lumbra::platform;

// Copies the plug-ins' table into a vector of its own. The result is empty when the call returns 0
// or gives no table, and then no level can be found from it.
std::vector<LBMP_EncodePair> loadedEncodePairs() {
    const LBMP_EncodePair* table = nullptr;
    uint32_t count = 0;
    if (LBA_GetSupportedEncodeType(LBA_ANY_PLUGIN, &table, &count) == 0 || table == nullptr) {
        return {};
    }
    return {table, table + count};
}

bool startsAsArchive(archive::ByteSource& source) {
    // A file shorter than the magic is reported as no archive, not as a read error.
    if (source.size() < archive::kMagic.size()) return false;
    std::string magic(archive::kMagic.size(), '\0');
    source.read(0, std::as_writable_bytes(std::span(magic)));
    return magic == archive::kMagic;
}

std::u16string faultLine(const archive::ArchiveIndex& index, const archive::ArchiveFault& fault) {
    std::string line;
    // A fault may name no entry, or one beyond those that were read; the line then starts with the
    // byte offset.
    if (fault.entry && *fault.entry < index.entries.size()) {
        line += archive::entryNumber(*fault.entry) + " \"" +
                cli::displayName(index.entries[*fault.entry]) + "\", ";
    }
    line += "byte " + std::to_string(fault.offset) + ": " + fault.message;
    return platform::utf8ToUtf16(line);
}

// The entry's row, with its level when one reproduces its bytes. Data that the plug-ins
// claim to decode but cannot is a fault of the archive.
ListedEntry listEntry(archive::ByteSource& source, const archive::ArchiveEntry& entry,
                      std::span<const LBMP_EncodePair> pairs, archive::FaultLog& faults) {
    ListedEntry listed{entry.index,
                       platform::fromArchiveCodePage(entry.name()),
                       platform::fromArchiveCodePage(entry.extension()),
                       entry.encodeType,
                       std::nullopt,
                       entry.decodedSize,
                       entry.storedSize,
                       entry.lastWriteTime};
    // Returns before any data is read: the row stays without a level and no fault is recorded.
    if (LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, entry.encodeType) == 0) return listed;
    const archive::ByteBuffer stored = archive::readStoredBytes(source, entry);
    const cli::DecodedEntry decoded = cli::decodeEntry(entry, stored);
    if (!decoded.ok()) {
        // The row is still returned, so that the caller goes on and collects the faults of later
        // entries too.
        faults.add(entry.index, entry.dataFileOffset(), decoded.fault);
        return listed;
    }
    const std::vector<int32_t> levels = cli::levelsOf(pairs, entry.encodeType);
    listed.level = cli::reproducingLevel(entry.encodeType, levels, decoded.bytes, stored);
    return listed;
}

ArchiveOpening refused(ArchiveOpenFailure failure) {
    ArchiveOpening opening;
    opening.failure = failure;
    return opening;
}

}  // namespace

ArchiveOpening OpenArchiveContents(std::u16string_view path) {
    try {
        // Taken before the bytes are read, so that a change while they are read is noticed too.
        const auto stamp = lumbra::edit::identityOf(path);
        auto source = archive::FileSource::open(path);
        if (!source || !stamp) return refused(ArchiveOpenFailure::unreadable);
        if (!startsAsArchive(*source)) return refused(ArchiveOpenFailure::notAnArchive);
        archive::ArchiveIndex index = archive::readArchive(*source);
        ArchiveContents contents{std::u16string(path), *stamp, {}};
        // Flag and kind bytes of another writer are reported as faults, but they do not touch
        // the layout, and a build writes the packing tool's own.
        const bool readable = index.sound() || index.soundButForItsHeaderBytes();
        // Entries are decoded only when the layout can be relied on, since their data is found
        // through the offsets in the index.
        if (readable) {
            archive::FaultLog decodeFaults;
            const std::vector<LBMP_EncodePair> pairs = loadedEncodePairs();
            for (const auto& entry : index.entries) {
                contents.entries.push_back(listEntry(*source, entry, pairs, decodeFaults));
            }
            if (decodeFaults.empty()) return {std::move(contents), ArchiveOpenFailure::none, {}, 0};
            // Faults in the header bytes, if there were some, are replaced here: they did not stop
            // the opening, so the report lists the decode faults that did.
            index.faults = std::move(decodeFaults);
        }
        ArchiveOpening opening = refused(ArchiveOpenFailure::damaged);
        const auto faults = index.faults.sorted();
        // The lines are capped, the count is not: with 12 faults, 5 lines are shown and faultCount
        // is 12.
        for (size_t i = 0; i < std::min(faults.size(), kFaultsShown); ++i) {
            opening.faults.push_back(faultLine(index, faults[i]));
        }
        opening.faultCount = index.faults.total();
        return opening;
    } catch (const archive::ReadError&) {
        // Also reached when a read fails midway through the entries; the rows gathered so far are
        // dropped.
        return refused(ArchiveOpenFailure::unreadable);
    }
}

}  // namespace brimforge
