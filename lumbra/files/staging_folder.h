// The one folder inside an output folder that holds a run's temporary files, so that what a
// killed run or a power failure leaves is in one place, named for what it is, and removed by
// the next run that writes there.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/process_lock.h"

namespace lumbra::cli {

// ".lumbra-partial-" and 16 hexadecimal digits (lower case): no entry's file name can take
// this form (an entry's name has at most 21 bytes before its dot).
bool isStagingFolderName(std::u16string_view name);

// The lock file inside a staging folder, held by the run that writes there for as long as it
// runs.
inline constexpr std::u16string_view kStagingLockName = u"lock";

class StagingFolder {
public:
    // Makes this run's staging folder in folder and takes its lock; the caller has removed
    // what runs which did not end left there (removeAbandonedStaging) by then, as early as it
    // needs to. folder: the output folder (UTF-16, as the file system names it), which must
    // exist; empty: the current one. Null after a message on err when it cannot be made.
    static std::unique_ptr<StagingFolder> create(std::u16string_view folder, std::ostream& err);

    // Removes the temporary files still in it, its lock file and itself.
    ~StagingFolder();

    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // The folder, without a trailing separator: where the run's temporary files go.
    const std::u16string& path() const { return path_; }

private:
    StagingFolder(std::u16string path, platform::ProcessLock lock)
        : path_(std::move(path)), lock_(std::move(lock)) {}

    std::u16string path_;
    std::optional<platform::ProcessLock> lock_;
};

// Removes from folder each staging folder that lumbra made and no live run holds: one whose
// lock file it can take, and that holds nothing but that file and temporary files (named
// "NAME.<16 hex digits>.<n>.tmp"), or an empty one. A folder whose lock a running program
// holds, or that holds anything else, stays as it is; each removal and each folder left for
// what it holds is said on err.
void removeAbandonedStaging(std::u16string_view folder, std::ostream& err);

}  // namespace lumbra::cli
