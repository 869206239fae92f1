// One run of BuildArchive: the fixed sequence of manager calls that turns build records into
// an archive file, with the message of every failed step and the clean-up after it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tool/build/entry_preparation.h"
#include "tool/build/manager_gateway.h"

namespace brimforge {

struct ArchiveBuildRequest {
    int32_t packerKind;
    int32_t packerFlag;
    std::span<const TBrimforgeTargetFileInfo> records;
    BuildProgressCallback progress;
    void* userData;
    std::u16string_view outputPath;
    // Threads that read and encode entries ahead of the one that records them; 1 does all on
    // the calling thread. What the build shows and writes is the same for every number.
    uint32_t threads = 1;
};

// The packer, the hash slots, the messages and the progress callback stay on the calling
// thread; only the preparation of entries (codec requests, file reads) runs on other threads.
class ArchiveBuild {
public:
    ArchiveBuild(const LumbraManagerFunctions& manager, WindowHandle owner)
        : manager_(manager), owner_(owner) {}

    bool Run(const ArchiveBuildRequest& request);

private:
    std::optional<StepFailure> RecordEntry(uint32_t index, const TBrimforgeTargetFileInfo& record,
                                           const PreparedEntry& entry);
    // Shows the message; consoleNote, when given, follows it on a console, for a message that
    // names no file.
    bool Fail(std::u16string_view message, std::u16string_view consoleNote = {}) const;
    // Fail for a step of the record's entry: a message that does not name the file is followed
    // by a console note that does.
    bool Fail(const TBrimforgeTargetFileInfo& record, const StepFailure& failure) const;

    const LumbraManagerFunctions& manager_;
    WindowHandle owner_;
};

}  // namespace brimforge
