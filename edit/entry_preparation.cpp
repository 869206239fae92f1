/*
 * Makes one planned entry ready for the packer: its stored bytes and the record fields that go
 * with them. A file is encoded by an encoder local to the call and its CRC summed here; a copy
 * takes its fields from the source's index, and its bytes from the held archive or a fresh read.
 * For a copy, the caller first asks roomForCopy how much to set aside, and prepareCopy refuses a
 * block of another size.
 */
#include "edit/entry_preparation.h"

#include "common/crc16.h"
#include "edit/file_encoding.h"
#include "edit/held_archive.h"

namespace lumbra::edit {
namespace {

using Prepared = std::variant<PreparedEntry, EditFailureKind>;

// Both memory failures become outOfMemory. The switch has no default, so a compiler that checks
// enum switches can report an enumerator left out; the last return serves only values outside the
// enum.
EditFailureKind failureOf(FileEncodingFailure failure) {
    switch (failure) {
        case FileEncodingFailure::unsupportedEncoding: return EditFailureKind::unsupportedEncoding;
        case FileEncodingFailure::fileUnreadable: return EditFailureKind::fileUnreadable;
        case FileEncodingFailure::fileTooLarge: return EditFailureKind::fileTooLarge;
        case FileEncodingFailure::noMemoryForFile:
        case FileEncodingFailure::noMemoryForEncoding: return EditFailureKind::outOfMemory;
        case FileEncodingFailure::maximumLengthFailed: return EditFailureKind::maximumLengthFailed;
        case FileEncodingFailure::encodeFailed: return EditFailureKind::encodeFailed;
        case FileEncodingFailure::decodedLengthFailed: return EditFailureKind::decodedLengthFailed;
    }
    return EditFailureKind::encodeFailed;
}

}  // namespace

Prepared prepareFile(const FileEntry& file) {
    FileEncoder encoder;
    auto encoded = encoder.encode(file.path, file.encodeType, file.level, file.preEncoded);
    if (const auto* failure = std::get_if<FileEncodingFailure>(&encoded)) return failureOf(*failure);
    EncodedFile& made = std::get<EncodedFile>(encoded);
    if (!made.lastWriteTime) return EditFailureKind::fileTimeUnknown;
    PreparedEntry entry;
    // The span is taken after the move, from the new owner: by then made.buffer has given up its
    // pointer.
    entry.owned = std::move(made.buffer);
    entry.stored = entry.owned.bytes().first(made.storedSize);
    entry.decodedSize = made.decodedSize;
    entry.encodeType = file.encodeType;
    // The tool records a CRC whenever its hash slot starts one, which it always does.
    entry.crcFlag = 1;
    entry.crc = crc16(entry.stored);
    entry.lastWriteTime = *made.lastWriteTime;
    return entry;
}

size_t roomForCopy(const SourceArchive& source, const CopiedEntry& copy) {
    const auto& entries = source.index.entries;
    // An index out of range asks for no room here; prepareCopy then reports it.
    if (copy.sourceIndex >= entries.size() || !source.bytes.held().empty()) return 0;
    return entries[copy.sourceIndex].storedSize;
}

Prepared prepareCopy(const SourceArchive& source, const CopiedEntry& copy,
                     std::span<std::byte> room) {
    const auto& entries = source.index.entries;
    // The range test comes first because the later ones index entries. The exact room size ties
    // the read below to this entry's stored bytes.
    if (copy.sourceIndex >= entries.size() || !entries[copy.sourceIndex].dataSound ||
        room.size() != roomForCopy(source, copy)) {
        return EditFailureKind::sourceDamaged;
    }
    const archive::ArchiveEntry& record = entries[copy.sourceIndex];
    PreparedEntry entry;
    if (const auto held = source.bytes.held(); !held.empty()) {
        entry.stored = storedBytesIn(held, record);
    } else {
        try {
            source.bytes.read(record.dataFileOffset(), room);
        } catch (const archive::ReadError&) {
            return EditFailureKind::sourceUnreadable;
        }
        if (record.hasCrc() && crc16(room) != record.crc) return EditFailureKind::sourceChanged;
        entry.stored = room;
    }
    entry.decodedSize = record.decodedSize;
    entry.encodeType = record.encodeType;
    entry.crcFlag = record.crcFlag;
    entry.crc = record.crc;
    entry.lastWriteTime = record.lastWriteTime;
    return entry;
}

}  // namespace lumbra::edit
