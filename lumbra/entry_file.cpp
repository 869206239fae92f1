/*
 * Puts files down by writing a temporary beside the target and renaming it once complete, either
 * one at a time or in batches. A batch that syncs keeps its temporaries pending, syncs the file
 * system once for all of them and only then gives them their names, so that no name is given
 * before that sync has succeeded. A batch without sync names each file as soon as it is staged and
 * merely collects the outcomes. The caller adds files, asks whether the batch is full and commits
 * it, also once at the end for the remainder.
 */
#include "lumbra/entry_file.h"

#include <algorithm>

#include "platform/file_status.h"

namespace lumbra::cli {
namespace {

using platform::ReplacingFile;

// Past these a batch is committed: they bound the temporaries a power failure could leave
// and how long the first file waits for its name, while a sync stays rare.
constexpr size_t kBatchFiles = 4096;
constexpr uint64_t kBatchBytes = 256u << 20;
// Written bytes that start a background sync: enough that its fixed cost stays small, few
// enough that the disk starts early.
constexpr uint64_t kBackgroundSyncBytes = 16u << 20;

// A temporary file beside path holding all of bytes, writing ended; nullopt on any failure
// (nothing is then left behind).
std::optional<ReplacingFile> writtenTemporary(const std::u16string& path,
                                              std::span<const std::byte> bytes) {
    auto file = ReplacingFile::create(path);
    if (!file || !file->write(bytes)) return std::nullopt;
    return file;
}

EntryFileWrite commitOutcome(ReplacingFile& file, bool replaceExisting) {
    switch (file.commit(replaceExisting ? ReplacingFile::ExistingTarget::replace
                                        : ReplacingFile::ExistingTarget::keep)) {
        case ReplacingFile::Commit::done:
            return EntryFileWrite::written;
        case ReplacingFile::Commit::targetExists:
            return EntryFileWrite::targetExists;
        case ReplacingFile::Commit::failed:
            return EntryFileWrite::failed;
    }
    // Reached only if commit returns a value outside the three cases.
    return EntryFileWrite::failed;
}

// The time is set by path, so the file must have its final name first. Other outcomes pass through
// untouched, which keeps targetExists from changing the time of the file already there.
EntryFileWrite withTime(EntryFileWrite outcome, const std::u16string& path, uint64_t lastWriteTime) {
    if (outcome != EntryFileWrite::written) return outcome;
    return platform::setLastWriteTime(path, lastWriteTime) ? EntryFileWrite::written
                                                           : EntryFileWrite::timeNotSet;
}

}  // namespace

EntryFileWrite writeWholeFile(const std::u16string& path, std::span<const std::byte> bytes,
                              bool replaceExisting) {
    auto file = writtenTemporary(path, bytes);
    return file ? commitOutcome(*file, replaceExisting) : EntryFileWrite::failed;
}

EntryFileWrite writeEntryFile(const std::u16string& path, std::span<const std::byte> bytes,
                              uint64_t lastWriteTime, bool replaceExisting) {
    return withTime(writeWholeFile(path, bytes, replaceExisting), path, lastWriteTime);
}

EntryFileBatch::EntryFileBatch(std::u16string folder, bool replaceExisting, Sync sync)
    : folder_(std::move(folder)), replaceExisting_(replaceExisting), sync_(sync) {
    // backgroundSync_ then stays null and no thread is started; add tests for that.
    if (sync_ == Sync::none) return;
    backgroundSync_ = std::make_unique<BackgroundSync>(folder_, kBackgroundSyncBytes);
}

StagedEntryFile EntryFileBatch::stage(const std::u16string& path, std::span<const std::byte> bytes,
                                      uint64_t lastWriteTime) const {
    // On return exactly one of file and outcome is set: a file still waits for commit to name it,
    // an outcome is already final. The batch itself is not changed until add.
    StagedEntryFile staged{writtenTemporary(path, bytes), std::nullopt, bytes.size()};
    const auto durability = sync_ == Sync::none ? platform::ReplacingFile::Durability::notAwaited
                                                : platform::ReplacingFile::Durability::syncFileSystem;
    // A file that cannot be finished is dropped here, which turns it into a failed outcome below.
    if (staged.file && !staged.file->finishWriting(durability)) staged.file.reset();
    if (!staged.file) {
        staged.outcome = EntryFileWrite::failed;
    } else if (sync_ == Sync::none) {
        staged.outcome = withTime(commitOutcome(*staged.file, replaceExisting_), path, lastWriteTime);
        staged.file.reset();
    }
    return staged;
}

void EntryFileBatch::add(const std::u16string& path, std::span<const std::byte> bytes,
                         uint64_t lastWriteTime) {
    add(path, stage(path, bytes, lastWriteTime), lastWriteTime);
}

void EntryFileBatch::add(const std::u16string& path, StagedEntryFile staged, uint64_t lastWriteTime) {
    // Failed and already named files count towards the batch limit too, but only a file still
    // waiting counts towards the next background sync.
    pendingBytes_ += staged.size;
    if (backgroundSync_ && staged.file) backgroundSync_->written(staged.size);
    pending_.push_back({path, lastWriteTime, std::move(staged)});
}

bool EntryFileBatch::full() const {
    // Either limit is enough: 4096 empty files fill a batch, and so does a single file of 256 MiB.
    // add does not check this, so a batch grows until the caller commits it.
    return pending_.size() >= kBatchFiles || pendingBytes_ >= kBatchBytes;
}

std::vector<EntryFileWrite> EntryFileBatch::commit() {
    // When every outcome is already known, there is nothing to make durable and the sync is
    // skipped.
    const bool waiting = std::ranges::any_of(pending_, [](const Pending& file) { return file.staged.file.has_value(); });
    const bool durable = !waiting || platform::syncFileSystem(folder_);
    std::vector<EntryFileWrite> outcomes;
    outcomes.reserve(pending_.size());
    // One outcome for each add, in the same order, so the caller can match them by position.
    for (Pending& file : pending_) {
        if (file.staged.outcome) {
            outcomes.push_back(*file.staged.outcome);
        } else if (!durable) {
            // After a failed sync none of the waiting files gets its name, since their bytes may
            // not be on the disk.
            outcomes.push_back(EntryFileWrite::failed);
        } else {
            outcomes.push_back(withTime(commitOutcome(*file.staged.file, replaceExisting_), file.path,
                                        file.lastWriteTime));
        }
    }
    pending_.clear();  // removes the temporaries that were not named
    pendingBytes_ = 0;
    return outcomes;
}

}  // namespace lumbra::cli
