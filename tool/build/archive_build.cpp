#include "tool/build/archive_build.h"

#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "platform/text_encoding.h"
#include "tool/build/preparation_pool.h"
#include "tool/messages/console_notes.h"
#include "tool/messages/messages.h"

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

bool ArchiveBuild::Fail(std::u16string_view message, std::u16string_view consoleNote) const {
    ShowMessage(owner_, message, text::kCaptionError, MessageIcon::Error);
    if (!consoleNote.empty()) ShowConsoleNote(consoleNote);
    return false;
}

bool ArchiveBuild::Fail(const TBrimforgeTargetFileInfo& record,
                        const StepFailure& failure) const {
    // The message names neither the file nor the pair, which is all a user needs to fix it.
    if (failure.message == text::kUnsupportedEncodeType) {
        return Fail(failure.message, notes::unsupportedEncodePair(record.FileFullPath, record.EncodeType,
                                                                  record.CompressionLevel));
    }
    if (!failure.namesFile) return Fail(failure.message, notes::failedFile(record.FileFullPath));
    return Fail(text::fileFailure(record.FileFullPath, failure.message));
}

bool ArchiveBuild::Run(const ArchiveBuildRequest& request) {
    const auto& records = request.records;
    if (records.empty() || records.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    const auto count = static_cast<uint32_t>(records.size());
    std::vector<lumbra::edit::EntryBuffer> buffers;
    try {
        buffers.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (manager_.CreatePacker(request.packerKind, request.packerFlag, count) == 0) {
        return Fail(text::kPackerCreateFailed);
    }
    // Declared after the buffers, so destroyed before them.
    const PackerLease packer(manager_);
    // Declared after the lease, so its threads have ended before the packer is emptied: once
    // the build returns, nothing of it runs any more.
    std::optional<PreparationPool> pool;
    try {
        pool.emplace(manager_, records, request.threads);
    } catch (const std::bad_alloc&) {
        return Fail(text::kMemoryAllocationFailed);
    }

    for (uint32_t index = 0; index < count; ++index) {
        PreparedEntry entry = pool->Take(index);
        // On a failure or a stop, no new entries while the message waits for the user.
        if (const auto failure = RecordEntry(index, records[index], entry)) {
            pool->Stop();
            return Fail(records[index], *failure);
        }
        // The move keeps the bytes where the packer was told they are.
        buffers[index] = std::move(entry.bytes);
        if (request.progress != nullptr &&
            request.progress(request.userData, static_cast<int32_t>(index),
                             static_cast<int32_t>(count)) == 0) {
            pool->Stop();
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

std::optional<StepFailure> ArchiveBuild::RecordEntry(uint32_t index,
                                                     const TBrimforgeTargetFileInfo& record,
                                                     const PreparedEntry& entry) {
    if (entry.failure) return entry.failure;

    // The entry checksum stays with the manager's hash slot, on this thread, so that a build
    // asks the slot exactly what a build on one thread asks.
    int32_t crcFlag = 0;
    uint16_t crc = 0;
    if (manager_.InitHashValue(kEntryCrcSlot) != 0) {
        crcFlag = 1;
        if (manager_.ComputeHash(kEntryCrcSlot, entry.bytes.data(), entry.storedSize) == 0) {
            return StepFailure{text::kCrcComputeFailed};
        }
        if (manager_.GetHashValue(kEntryCrcSlot, &crc) == 0) return StepFailure{text::kCrcGetFailed};
    }

    if (!entry.lastWrite) return StepFailure{text::kLastWriteTimeFailed, true};

    const auto name = lumbra::platform::toArchiveCodePage(record.Name);
    const auto ext = lumbra::platform::toArchiveCodePage(record.Ext);
    if (!name || !ext ||
        manager_.SetPackingInfoA(index, name->c_str(), ext->c_str(), entry.decodedSize,
                                 entry.storedSize, record.EncodeType, crcFlag, crc,
                                 &*entry.lastWrite, entry.bytes.data()) == 0) {
        return StepFailure{text::kPackingInfoFailed};
    }
    return std::nullopt;
}

}  // namespace brimforge
