#include "edit/entry_preparation.h"

#include <limits>
#include <new>

#include "common/crc16.h"
#include "lumbra/manager.h"
#include "platform/file_status.h"
#include "platform/readable_file.h"

namespace lumbra::edit {
namespace {

using Prepared = std::variant<PreparedEntry, EditFailureKind>;

// Reads the whole file; the failure when it cannot be read or is too large for an entry.
std::variant<archive::ByteBuffer, EditFailureKind> readWholeFile(std::u16string_view path) {
    auto file = platform::ReadableFile::open(path);
    if (!file) return EditFailureKind::fileUnreadable;
    if (file->size() > std::numeric_limits<uint32_t>::max()) return EditFailureKind::fileTooLarge;
    archive::ByteBuffer bytes;
    try {
        archive::resizeInMemory(bytes, file->size());
    } catch (const std::bad_alloc&) {
        return EditFailureKind::outOfMemory;
    }
    if (!file->readExactly(bytes)) return EditFailureKind::fileUnreadable;
    return bytes;
}

std::optional<EditFailureKind> encode(const FileEntry& file, const archive::ByteBuffer& contents,
                                      PreparedEntry& entry) {
    const auto decodedSize = static_cast<uint32_t>(contents.size());
    uint32_t capacity = 0;
    if (LBA_GetMaximumEncodedLength(LBA_ANY_PLUGIN, file.encodeType, file.level, decodedSize,
                                    &capacity) == 0) {
        return EditFailureKind::maximumLengthFailed;
    }
    try {
        archive::resizeInMemory(entry.owned, capacity);
    } catch (const std::bad_alloc&) {
        return EditFailureKind::outOfMemory;
    }
    uint32_t length = capacity;
    // A length beyond the capacity would mean the plug-in wrote past the buffer it was given.
    if (LBA_Encode(LBA_ANY_PLUGIN, file.encodeType, file.level, contents.data(), decodedSize,
                   entry.owned.data(), &length, nullptr, 0) == 0 ||
        length > capacity) {
        return EditFailureKind::encodeFailed;
    }
    entry.owned.resize(length);
    entry.decodedSize = decodedSize;
    return std::nullopt;
}

std::optional<EditFailureKind> takePreEncoded(const FileEntry& file, archive::ByteBuffer contents,
                                              PreparedEntry& entry) {
    uint32_t decodedSize = 0;
    if (LBA_GetDecodedLength(LBA_ANY_PLUGIN, file.encodeType, contents.data(),
                             static_cast<uint32_t>(contents.size()), &decodedSize) == 0) {
        return EditFailureKind::decodedLengthFailed;
    }
    entry.owned = std::move(contents);
    entry.decodedSize = decodedSize;
    return std::nullopt;
}

}  // namespace

Prepared prepareFile(const FileEntry& file) {
    if (LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, file.encodeType, file.level) == 0) {
        return EditFailureKind::unsupportedEncoding;
    }
    auto contents = readWholeFile(file.path);
    if (const auto* failure = std::get_if<EditFailureKind>(&contents)) return *failure;
    PreparedEntry entry;
    entry.encodeType = file.encodeType;
    auto& bytes = std::get<archive::ByteBuffer>(contents);
    const auto failure = file.preEncoded ? takePreEncoded(file, std::move(bytes), entry)
                                         : encode(file, bytes, entry);
    if (failure) return *failure;
    entry.stored = entry.owned;
    // The tool records a CRC whenever its hash slot starts one, which it always does.
    entry.crcFlag = 1;
    entry.crc = crc16(entry.stored);
    // Taken after the read, as the tool takes it: a file written meanwhile shows its new time.
    const auto time = platform::lastWriteTime(file.path);
    if (!time) return EditFailureKind::fileTimeUnknown;
    entry.lastWriteTime = *time;
    return entry;
}

size_t storedSizeOf(const SourceArchive& source, const CopiedEntry& copy) {
    const auto& entries = source.index.entries;
    return copy.sourceIndex < entries.size() ? entries[copy.sourceIndex].storedSize : 0;
}

Prepared prepareCopy(const SourceArchive& source, const CopiedEntry& copy,
                     std::span<std::byte> room) {
    const auto& entries = source.index.entries;
    if (copy.sourceIndex >= entries.size() || !entries[copy.sourceIndex].dataSound ||
        room.size() != entries[copy.sourceIndex].storedSize) {
        return EditFailureKind::sourceDamaged;
    }
    const archive::ArchiveEntry& record = entries[copy.sourceIndex];
    try {
        source.bytes.read(record.dataFileOffset(), room);
    } catch (const archive::ReadError&) {
        return EditFailureKind::sourceUnreadable;
    }
    if (record.hasCrc() && crc16(room) != record.crc) return EditFailureKind::sourceChanged;
    PreparedEntry entry;
    entry.stored = room;
    entry.decodedSize = record.decodedSize;
    entry.encodeType = record.encodeType;
    entry.crcFlag = record.crcFlag;
    entry.crc = record.crc;
    entry.lastWriteTime = record.lastWriteTime;
    return entry;
}

}  // namespace lumbra::edit
