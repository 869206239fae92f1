// The part of an archive build that depends on one source file alone: the file encoded as
// every encoding of a file is made (lumbra::edit::FileEncoder: the codec support test, the
// read, the encoding or the pre-encoded bytes taken as they are, the last-write time), with the
// tool's message for each failed step. It touches neither the packer nor the hash slots, so
// that entries may be prepared on several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "edit/entry_buffer.h"
#include "edit/file_encoding.h"
#include "tool/build/manager_gateway.h"

namespace brimforge {

// A failed step: the message to show, which for the file steps follows the file's path.
struct StepFailure {
    std::u16string_view message;
    bool namesFile = false;
};

struct PreparedEntry {
    // Set when a step failed; the fields below are then not filled.
    std::optional<StepFailure> failure;
    lumbra::edit::EntryBuffer bytes;  // the stored bytes first, storedSize of them
    uint32_t decodedSize = 0;
    uint32_t storedSize = 0;
    // nullopt when the time could not be taken. Reported only after the entry's checksum, the
    // step that comes before it in a build.
    std::optional<LB_FileTime> lastWrite;
};

// Prepares entries one after another; one preparer per thread.
class EntryPreparer {
public:
    explicit EntryPreparer(const LumbraManagerFunctions& manager);

    PreparedEntry Prepare(const TBrimforgeTargetFileInfo& record);

private:
    lumbra::edit::FileEncoder encoder_;
};

}  // namespace brimforge
