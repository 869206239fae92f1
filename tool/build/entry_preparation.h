// The part of an archive build that depends on one source file alone: the codec support test,
// reading the file, encoding it (or taking it as it is) and its last-write time. It touches
// neither the packer nor the hash slots, and asks the manager for codec requests only, so
// that entries may be prepared on several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tool/build/entry_buffer.h"
#include "tool/build/manager_gateway.h"

namespace brimforge {

// The source file being processed. Its memory grows to the largest file read so far and is
// kept for the next one: allocating anew for every file leaves the allocator holding freed
// blocks that later, larger entries cannot reuse.
class SourceBuffer {
public:
    // Reads the whole file; false when it cannot be opened or read whole, when memory for it
    // cannot be had, or when it holds 4 GiB or more (more than an entry's size can say).
    bool Read(std::u16string_view path);

    std::byte* data() const { return buffer_.data(); }
    uint32_t length() const { return length_; }

    // Hands the file's bytes over as an entry's own buffer; the next Read allocates anew.
    EntryBuffer Take();

private:
    EntryBuffer buffer_;
    uint32_t length_ = 0;
};

// A failed step: the message to show, which for the file steps follows the file's path.
struct StepFailure {
    std::u16string_view message;
    bool namesFile = false;
};

struct PreparedEntry {
    // Set when a step failed; the fields below are then not filled.
    std::optional<StepFailure> failure;
    EntryBuffer bytes;  // the stored bytes, exactly storedSize of them
    uint32_t decodedSize = 0;
    uint32_t storedSize = 0;
    // nullopt when the time could not be taken. Reported only after the entry's checksum, the
    // step that comes before it in a build.
    std::optional<LB_FileTime> lastWrite;
};

// Prepares entries one after another; one preparer per thread.
class EntryPreparer {
public:
    explicit EntryPreparer(const LumbraManagerFunctions& manager) : manager_(manager) {}

    PreparedEntry Prepare(const TBrimforgeTargetFileInfo& record);

private:
    std::optional<StepFailure> Encode(const TBrimforgeTargetFileInfo& record,
                                             PreparedEntry& entry);
    std::optional<StepFailure> TakePreEncoded(const TBrimforgeTargetFileInfo& record,
                                                     PreparedEntry& entry);

    const LumbraManagerFunctions& manager_;
    SourceBuffer source_;
};

}  // namespace brimforge
