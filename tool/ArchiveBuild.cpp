/*
 * Turns a list of records into an archive through the manager's packer. Run creates the packer,
 * and RecordEntry then takes each record through reading, encoding (or taking over already encoded
 * bytes), hashing and registration, before the positions are resolved and the archive is saved.
 * The packer is given pointers to the stored bytes, so Run keeps one buffer per entry until the
 * packer is destroyed. The first failed step shows its message and ends the build.
 */
#include "tool/ArchiveBuild.h"

#include <cstdint>
#include <limits>
#include <new>

#include "platform/readable_file.h"
#include "platform/text_encoding.h"
#include "tool/ConsoleNotes.h"
#include "tool/LumbraUtils.h"
#include "tool/Messages.h"

namespace brimforge {
namespace {

constexpr uint32_t kEntryCrcSlot = 0;

// Empties the manager's packer when the build ends, before the buffers it points into go.
class PackerLease {
public:
    explicit PackerLease(const LumbraManagerFunctions& manager) : manager_(manager) {}
    PackerLease(const PackerLease&) = delete;
    PackerLease& operator=(const PackerLease&) = delete;
    ~PackerLease() { manager_.DestroyPacker(); }

private:
    const LumbraManagerFunctions& manager_;
};

}  // namespace

bool SourceBuffer::Read(std::u16string_view path) {
    // Set to zero first, so that a failed read leaves a length of 0 and not that of the previous
    // file.
    length_ = 0;
    auto file = lumbra::platform::ReadableFile::open(path);
    if (!file || file->size() > std::numeric_limits<uint32_t>::max()) return false;
    const auto size = static_cast<size_t>(file->size());
    if (size > buffer_.size()) {
        buffer_ = EntryBuffer();  // freed first: the old bytes are not needed
        auto larger = EntryBuffer::Allocate(size);
        if (!larger) return false;
        buffer_ = std::move(*larger);
    }
    if (!file->readExactly(buffer_.bytes().first(size))) return false;
    length_ = static_cast<uint32_t>(size);
    return true;
}

EntryBuffer SourceBuffer::Take() {
    EntryBuffer taken = std::move(buffer_);
    // The buffer may be larger than this file: after a 10 MB source, a 3 KB one is read into the
    // same 10 MB buffer, and only its first 3 KB belong to the entry.
    taken.ShrinkTo(length_);
    buffer_ = EntryBuffer();
    length_ = 0;
    return taken;
}

// Returns false in every case, so a caller that returns bool can report and leave in one
// statement.
bool ArchiveBuild::Fail(std::u16string_view message, std::u16string_view consoleNote) const {
    ShowMessage(owner_, message, text::kCaptionError, MessageIcon::Error);
    if (!consoleNote.empty()) ShowConsoleNote(consoleNote);
    return false;
}

bool ArchiveBuild::FailFor(const TBrimforgeTargetFileInfo& record, std::u16string_view message) const {
    return Fail(message, notes::failedFile(record.FileFullPath));
}

bool ArchiveBuild::Run(const ArchiveBuildRequest& request) {
    const auto& records = request.records;
    // The upper bound keeps the count and every index within the int32_t that the progress
    // callback takes. Both refusals here are silent; the caller has to report them.
    if (records.empty() || records.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    const auto count = static_cast<uint32_t>(records.size());
    std::vector<EntryBuffer> buffers;
    try {
        // Sized once, before any entry is recorded: growing the vector later could throw in the
        // middle of a build.
        buffers.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (manager_.CreatePacker(request.packerKind, request.packerFlag, count) == 0) {
        return Fail(text::kPackerCreateFailed);
    }
    // Declared after the buffers, so destroyed before them.
    const PackerLease packer(manager_);

    for (uint32_t index = 0; index < count; ++index) {
        if (!RecordEntry(index, records[index], buffers[index])) return false;
        // Called after the entry is recorded, with its index counted from 0: three records report
        // (0, 3), (1, 3) and (2, 3). A return of 0 cancels, even after the last entry, and nothing
        // is saved.
        if (request.progress != nullptr &&
            request.progress(request.userData, static_cast<int32_t>(index),
                             static_cast<int32_t>(count)) == 0) {
            return Fail(text::kBuildCancelledByUser);
        }
    }
    manager_.ResolvePosition();
    const auto path = lumbra::platform::toNativePath(request.outputPath);
    if (!path || manager_.SaveToFileA(path->c_str()) == 0) {
        return Fail(text::kWriteFailed, notes::archiveNotWritten(request.outputPath));
    }
    return true;
}

bool ArchiveBuild::RecordEntry(uint32_t index, const TBrimforgeTargetFileInfo& record,
                               EntryBuffer& slot) {
    // Checked before the file is read, so that an unsupported type costs no file access.
    if (manager_.IsSupportedEncodeType(kAnyPlugin, record.EncodeType, record.CompressionLevel) == 0) {
        return FailFor(record, text::kUnsupportedEncodeType);
    }
    if (!source_.Read(record.FileFullPath)) {
        return Fail(text::fileFailure(record.FileFullPath, text::kFileOpenFailed));
    }
    std::optional<StoredEntry> entry = record.PreEncoded ? TakePreEncoded(record) : Encode(record);
    if (!entry) return false;
    // The bytes move to their final owner before their address goes to the packer; entry itself
    // dies when this method returns.
    slot = std::move(entry->bytes);

    int32_t crcFlag = 0;
    uint16_t crc = 0;
    // The hash covers the stored bytes, not the decoded source. If it cannot be started, the entry
    // is still recorded, with flag and value 0; once started, a failure in either later step ends
    // the build.
    if (manager_.InitHashValue(kEntryCrcSlot) != 0) {
        crcFlag = 1;
        if (manager_.ComputeHash(kEntryCrcSlot, slot.data(), entry->storedSize) == 0) {
            return FailFor(record, text::kCrcComputeFailed);
        }
        if (manager_.GetHashValue(kEntryCrcSlot, &crc) == 0) return FailFor(record, text::kCrcGetFailed);
    }

    LB_FileTime lastWrite{};
    if (!GetFileLastWriteTime(record.FileFullPath, lastWrite)) {
        return Fail(text::fileFailure(record.FileFullPath, text::kLastWriteTimeFailed));
    }

    const auto name = lumbra::platform::toArchiveCodePage(record.Name);
    const auto ext = lumbra::platform::toArchiveCodePage(record.Ext);
    if (!name || !ext ||
        manager_.SetPackingInfoA(index, name->c_str(), ext->c_str(), entry->decodedSize,
                                 entry->storedSize, record.EncodeType, crcFlag, crc, &lastWrite,
                                 slot.data()) == 0) {
        return FailFor(record, text::kPackingInfoFailed);
    }
    return true;
}

// Encodes the source just read into a new buffer of the largest size the plug-in asks for, then
// cuts it to the length really used. source_ keeps its memory for the next file.
std::optional<ArchiveBuild::StoredEntry> ArchiveBuild::Encode(const TBrimforgeTargetFileInfo& record) {
    const uint32_t decodedSize = source_.length();
    uint32_t capacity = 0;
    if (manager_.GetMaximumEncodedLength(kAnyPlugin, record.EncodeType, record.CompressionLevel,
                                         decodedSize, &capacity) == 0) {
        FailFor(record, text::kMaximumEncodedLengthFailed);
        return std::nullopt;
    }
    auto encoded = EntryBuffer::Allocate(capacity);
    if (!encoded) {
        FailFor(record, text::kMemoryAllocationFailed);
        return std::nullopt;
    }
    // Goes in as the room available and comes back as the number of bytes written.
    uint32_t length = capacity;
    // A length beyond the capacity would mean the plug-in wrote past the buffer it was given.
    if (manager_.Encode(kAnyPlugin, record.EncodeType, record.CompressionLevel, source_.data(),
                        decodedSize, encoded->data(), &length, nullptr, 0) == 0 ||
        length > capacity) {
        FailFor(record, text::kEncodeFailed);
        return std::nullopt;
    }
    encoded->ShrinkTo(length);
    return StoredEntry{std::move(*encoded), decodedSize, length};
}

std::optional<ArchiveBuild::StoredEntry> ArchiveBuild::TakePreEncoded(
    const TBrimforgeTargetFileInfo& record) {
    // Copied before the hand-over below, because Take resets the length of source_ to 0.
    const uint32_t storedSize = source_.length();
    uint32_t decodedSize = 0;
    if (manager_.GetDecodedLength(kAnyPlugin, record.EncodeType, source_.data(), storedSize,
                                  &decodedSize) == 0) {
        FailFor(record, text::kDecodedLengthFailed);
        return std::nullopt;
    }
    // The file's bytes are stored unchanged, so the buffer they were read into is the entry's.
    return StoredEntry{source_.Take(), decodedSize, storedSize};
}

}  // namespace brimforge
