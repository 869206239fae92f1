#include "edit/archive_writer.h"

#include <limits>

#include "common/archive_format.h"
#include "edit/preparation_pool.h"
#include "lumbra/manager.h"
#include "platform/path_resolution.h"
#include "platform/text_encoding.h"

namespace lumbra::edit {
namespace {

constexpr int32_t kPackerKind = 3;
constexpr int32_t kPackerFlag = 0;

// Empties the manager's packer however the write ends, before the buffers it points into go.
class PackerLease {
public:
    PackerLease() = default;
    PackerLease(const PackerLease&) = delete;
    PackerLease& operator=(const PackerLease&) = delete;
    ~PackerLease() { LBP_DestroyPacker(); }
};

// The data area holds every entry rounded up to 16 bytes; the header counts it in 32 bits.
bool dataAreaFits(const std::vector<PreparedEntry>& entries) {
    uint64_t size = 0;
    for (const PreparedEntry& entry : entries) size += (entry.stored.size() + 15) / 16 * 16;
    return size <= std::numeric_limits<uint32_t>::max();
}

EditFailure failureOf(const EditPlan& plan, const SourceArchive* source,
                      const PreparationFailure& failure) {
    if (!failure.entry) return {failure.kind, std::nullopt, {}};
    const PlannedEntry& planned = plan.entries[*failure.entry];
    std::u16string path;
    if (const auto* file = std::get_if<FileEntry>(&planned.origin)) {
        path = file->path;
    } else if (source != nullptr) {
        path = source->path;
    }
    return {failure.kind, failure.entry, std::move(path)};
}

std::optional<EditFailure> record(const EditPlan& plan, const std::vector<PreparedEntry>& entries) {
    for (uint32_t index = 0; index < entries.size(); ++index) {
        const PlannedEntry& planned = plan.entries[index];
        const PreparedEntry& entry = entries[index];
        const LB_FileTime time{static_cast<uint32_t>(entry.lastWriteTime),
                               static_cast<uint32_t>(entry.lastWriteTime >> 32)};
        if (LBP_SetPackingInfoA(index, planned.name.c_str(), planned.extension.c_str(),
                                entry.decodedSize, static_cast<uint32_t>(entry.stored.size()),
                                entry.encodeType, entry.crcFlag, entry.crc, &time,
                                entry.stored.data()) == 0) {
            return EditFailure{EditFailureKind::packerFailed, index, {}};
        }
    }
    return std::nullopt;
}

// Both paths lead to one existing file, however each is spelled.
bool namesTheSameFile(std::u16string_view a, std::u16string_view b) {
    const auto resolvedA = platform::canonicalPath(a);
    return resolvedA && resolvedA == platform::canonicalPath(b);
}

}  // namespace

std::optional<EditFailure> writeEditedArchive(const EditPlan& plan, const SourceArchive* source,
                                              std::u16string_view outputPath, unsigned threads,
                                              const std::function<bool()>& stopRequested) {
    const std::u16string output(outputPath);
    if (plan.entries.size() > std::numeric_limits<uint32_t>::max()) {
        return EditFailure{EditFailureKind::archiveTooLarge, std::nullopt, output};
    }
    auto prepared = prepareAll(plan, source, threads, stopRequested);
    if (const auto* failure = std::get_if<PreparationFailure>(&prepared)) {
        return failureOf(plan, source, *failure);
    }
    const auto& entries = std::get<PreparedEdit>(prepared).entries;
    if (stopRequested && stopRequested()) {
        return EditFailure{EditFailureKind::stopped, static_cast<uint32_t>(entries.size()), {}};
    }
    if (!dataAreaFits(entries)) {
        return EditFailure{EditFailureKind::archiveTooLarge, std::nullopt, output};
    }
    // Every copy was checked against its CRC, when it was read; a source replaced or rewritten
    // since it was opened may still hold other bytes elsewhere, and the save may be about to
    // replace it.
    if (source != nullptr && identityOf(source->path) != source->identity) {
        return EditFailure{EditFailureKind::sourceChanged, std::nullopt, source->path};
    }
    // Every copy is in memory now; where the new file replaces the source, the source must let
    // go of it first (one that holds its bytes holds no file).
    if (source != nullptr && namesTheSameFile(source->path, output)) source->bytes.releaseFile();

    if (LBP_CreatePacker(kPackerKind, kPackerFlag, static_cast<uint32_t>(entries.size())) == 0) {
        return EditFailure{EditFailureKind::packerFailed, std::nullopt, {}};
    }
    const PackerLease packer;
    if (auto failure = record(plan, entries)) return failure;
    LBP_ResolvePosition();
    const auto nativePath = platform::toNativePath(output);
    if (!nativePath || LBP_SaveToFileA(nativePath->c_str()) == 0) {
        return EditFailure{EditFailureKind::writeFailed, std::nullopt, output};
    }
    return std::nullopt;
}

}  // namespace lumbra::edit
