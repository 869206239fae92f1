// One run of BuildArchive: the fixed sequence of manager calls that turns build records into
// an archive file, with the message of every failed step and the clean-up after it.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tool/BrimforgeUtils.h"
#include "tool/EntryBuffer.h"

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

struct ArchiveBuildRequest {
    int32_t packerKind;
    int32_t packerFlag;
    std::span<const TBrimforgeTargetFileInfo> records;
    BuildProgressCallback progress;
    void* userData;
    std::u16string_view outputPath;
};

class ArchiveBuild {
public:
    ArchiveBuild(const LumbraManagerFunctions& manager, WindowHandle owner)
        : manager_(manager), owner_(owner) {}

    bool Run(const ArchiveBuildRequest& request);

private:
    // What one entry hands to the packer.
    struct StoredEntry {
        EntryBuffer bytes;
        uint32_t decodedSize = 0;
        uint32_t storedSize = 0;
    };

    bool RecordEntry(uint32_t index, const TBrimforgeTargetFileInfo& record, EntryBuffer& slot);
    std::optional<StoredEntry> Encode(const TBrimforgeTargetFileInfo& record);
    std::optional<StoredEntry> TakePreEncoded(const TBrimforgeTargetFileInfo& record);
    // Shows the message; consoleNote, when given, follows it on a console, for a message that
    // names no file.
    bool Fail(std::u16string_view message, std::u16string_view consoleNote = {}) const;
    // Fail for a message about the record's file that does not name it.
    bool FailFor(const TBrimforgeTargetFileInfo& record, std::u16string_view message) const;

    const LumbraManagerFunctions& manager_;
    WindowHandle owner_;
    SourceBuffer source_;
};

}  // namespace brimforge
