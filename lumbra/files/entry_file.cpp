#include "lumbra/files/entry_file.h"

#include <algorithm>
#include <system_error>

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

// A temporary file beside path holding all of bytes, with the last-write time when one is
// given; nullopt on any failure (nothing is then left behind).
struct WrittenTemporary {
    ReplacingFile file;
    bool timeSet;
};
std::optional<WrittenTemporary> writtenTemporary(const std::u16string& path,
                                                 std::span<const std::byte> bytes,
                                                 std::optional<uint64_t> lastWriteTime,
                                                 std::u16string_view temporaryFolder = {}) {
    auto file = ReplacingFile::create(path, temporaryFolder);
    if (!file || !file->write(bytes)) return std::nullopt;
    const bool timeSet = !lastWriteTime || file->setLastWriteTime(*lastWriteTime);
    return WrittenTemporary{std::move(*file), timeSet};
}

EntryFileWrite commitOutcome(ReplacingFile& file, bool replaceExisting) {
    switch (file.commit(replaceExisting ? ReplacingFile::ExistingTarget::replace
                                        : ReplacingFile::ExistingTarget::keep)) {
        case ReplacingFile::Commit::done:
            return EntryFileWrite::written;
        case ReplacingFile::Commit::targetExists:
            return EntryFileWrite::targetExists;
        case ReplacingFile::Commit::temporaryLeft:
            return EntryFileWrite::temporaryLeft;
        case ReplacingFile::Commit::failed:
            return EntryFileWrite::failed;
    }
    return EntryFileWrite::failed;
}

// A written file's outcome: whether it kept its time too.
EntryFileWrite withTime(EntryFileWrite outcome, bool timeSet) {
    return outcome == EntryFileWrite::written && !timeSet ? EntryFileWrite::timeNotSet : outcome;
}

}  // namespace

EntryFileWrite writeEntryFile(const std::u16string& path, std::span<const std::byte> bytes,
                              uint64_t lastWriteTime, bool replaceExisting) {
    auto written = writtenTemporary(path, bytes, lastWriteTime);
    if (!written) return EntryFileWrite::failed;
    return withTime(commitOutcome(written->file, replaceExisting), written->timeSet);
}

// Opened here, before the first file is written, so that the handle is told of every
// write-back error of the batch. A folder that cannot be opened fails every commit.
EntryFileBatch::EntryFileBatch(std::u16string folder, bool replaceExisting, Sync sync,
                               std::u16string temporaryFolder)
    : folder_(std::move(folder)),
      temporaryFolder_(std::move(temporaryFolder)),
      replaceExisting_(replaceExisting),
      sync_(sync) {
    if (sync_ == Sync::none) return;
    fileSystem_ = platform::FileSystemSync::open(folder_);
    if (!fileSystem_) return;
    try {
        backgroundSync_ = std::make_unique<BackgroundSync>(*fileSystem_, kBackgroundSyncBytes);
    } catch (const std::system_error&) {
        // No thread to spare: the sync before the names does all the work.
    }
}

StagedEntryFile EntryFileBatch::stage(const std::u16string& path, std::span<const std::byte> bytes,
                                      std::optional<uint64_t> lastWriteTime) const {
    StagedEntryFile staged{std::nullopt, std::nullopt, bytes.size(), false};
    auto written = writtenTemporary(path, bytes, lastWriteTime, temporaryFolder_);
    const auto durability = sync_ == Sync::none ? ReplacingFile::Durability::notAwaited
                                                : ReplacingFile::Durability::syncFileSystem;
    if (!written || !written->file.finishWriting(durability)) {
        staged.outcome = EntryFileWrite::failed;
    } else if (sync_ == Sync::none) {
        staged.outcome = withTime(commitOutcome(written->file, replaceExisting_), written->timeSet);
    } else {
        staged.file.emplace(std::move(written->file));
        staged.timeSet = written->timeSet;
    }
    return staged;
}

void EntryFileBatch::add(const std::u16string& path, std::span<const std::byte> bytes,
                         std::optional<uint64_t> lastWriteTime) {
    add(stage(path, bytes, lastWriteTime));
}

void EntryFileBatch::add(StagedEntryFile staged) {
    pendingBytes_ += staged.size;
    if (backgroundSync_ && staged.file) backgroundSync_->written(staged.size);
    pending_.push_back(std::move(staged));
}

bool EntryFileBatch::full() const {
    return pending_.size() >= kBatchFiles || pendingBytes_ >= kBatchBytes;
}

std::vector<EntryFileWrite> EntryFileBatch::commit() {
    const bool waiting = std::ranges::any_of(pending_, [](const StagedEntryFile& file) { return file.file.has_value(); });
    const bool durable = !waiting || (fileSystem_ && fileSystem_->sync());
    std::vector<EntryFileWrite> outcomes;
    outcomes.reserve(pending_.size());
    bool named = false;
    for (StagedEntryFile& file : pending_) {
        if (file.outcome) {
            outcomes.push_back(*file.outcome);
        } else if (!durable) {
            outcomes.push_back(EntryFileWrite::failed);
        } else {
            outcomes.push_back(withTime(commitOutcome(*file.file, replaceExisting_), file.timeSet));
            named = true;
        }
    }
    pending_.clear();  // removes the temporaries that were not named
    pendingBytes_ = 0;
    if (named && !fileSystem_->sync()) {
        for (EntryFileWrite& outcome : outcomes) {
            if (outcome == EntryFileWrite::written || outcome == EntryFileWrite::timeNotSet ||
                outcome == EntryFileWrite::temporaryLeft) {
                outcome = EntryFileWrite::nameNotDurable;
            }
        }
    }
    return outcomes;
}

std::vector<std::optional<EntryFileWrite>> EntryFileBatch::abandon() {
    std::vector<std::optional<EntryFileWrite>> outcomes;
    outcomes.reserve(pending_.size());
    for (const StagedEntryFile& file : pending_) outcomes.push_back(file.outcome);
    pending_.clear();  // removes the temporaries
    pendingBytes_ = 0;
    return outcomes;
}

}  // namespace lumbra::cli
