#include "tool/build/entry_preparation.h"

#include <exception>
#include <limits>
#include <new>

#include "platform/readable_file.h"
#include "tool/build/entry_names.h"
#include "tool/messages/messages.h"

namespace brimforge {
namespace {

// The codecs whose plug-ins may encode with source and destination the same buffer, which
// spares a second buffer as large as the file and a copy of every byte into it.
bool EncodesInPlace(int32_t encodeType) {
    return encodeType == LB_ENCODE_STORE || encodeType == LB_ENCODE_NOT;
}

std::optional<LB_FileTime> LastWriteTime(std::u16string_view path) {
    try {
        LB_FileTime time{};
        if (GetFileLastWriteTime(path, time)) return time;
    } catch (const std::bad_alloc&) {
        // Reported as a time that cannot be taken.
    }
    return std::nullopt;
}

}  // namespace

bool SourceBuffer::Read(std::u16string_view path) {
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
    taken.ShrinkTo(length_);
    buffer_ = EntryBuffer();
    length_ = 0;
    return taken;
}

PreparedEntry EntryPreparer::Prepare(const TBrimforgeTargetFileInfo& record) {
    PreparedEntry entry;
    if (manager_.IsSupportedEncodeType(kAnyPlugin, record.EncodeType, record.CompressionLevel) == 0) {
        entry.failure = StepFailure{text::kUnsupportedEncodeType};
        return entry;
    }
    const StepFailure cannotOpen{text::kFileOpenFailed, true};
    try {
        if (!source_.Read(record.FileFullPath)) {
            entry.failure = cannotOpen;
            return entry;
        }
        entry.failure = record.PreEncoded ? TakePreEncoded(record, entry) : Encode(record, entry);
    } catch (const std::exception&) {
        // Whatever goes wrong while the file is read and encoded counts as a file that
        // could not be opened, as the allocation failures of the steps themselves do not.
        entry = PreparedEntry{};
        entry.failure = cannotOpen;
    }
    if (!entry.failure) entry.lastWrite = LastWriteTime(record.FileFullPath);
    return entry;
}

std::optional<StepFailure> EntryPreparer::Encode(const TBrimforgeTargetFileInfo& record,
                                                        PreparedEntry& entry) {
    const uint32_t decodedSize = source_.length();
    uint32_t capacity = 0;
    if (manager_.GetMaximumEncodedLength(kAnyPlugin, record.EncodeType, record.CompressionLevel,
                                         decodedSize, &capacity) == 0) {
        return StepFailure{text::kMaximumEncodedLengthFailed};
    }
    const bool inPlace = EncodesInPlace(record.EncodeType) && capacity <= decodedSize;
    EntryBuffer encoded;
    if (inPlace) {
        encoded = source_.Take();
    } else {
        auto allocated = EntryBuffer::Allocate(capacity);
        if (!allocated) return StepFailure{text::kMemoryAllocationFailed};
        encoded = std::move(*allocated);
    }
    const std::byte* source = inPlace ? encoded.data() : source_.data();
    uint32_t length = capacity;
    // A length beyond the capacity would mean the plug-in wrote past the buffer it was given.
    if (manager_.Encode(kAnyPlugin, record.EncodeType, record.CompressionLevel, source,
                        decodedSize, encoded.data(), &length, nullptr, 0) == 0 ||
        length > capacity) {
        return StepFailure{text::kEncodeFailed};
    }
    encoded.ShrinkTo(length);
    entry.bytes = std::move(encoded);
    entry.decodedSize = decodedSize;
    entry.storedSize = length;
    return std::nullopt;
}

std::optional<StepFailure> EntryPreparer::TakePreEncoded(
    const TBrimforgeTargetFileInfo& record, PreparedEntry& entry) {
    const uint32_t storedSize = source_.length();
    uint32_t decodedSize = 0;
    if (manager_.GetDecodedLength(kAnyPlugin, record.EncodeType, source_.data(), storedSize,
                                  &decodedSize) == 0) {
        return StepFailure{text::kDecodedLengthFailed};
    }
    // The file's bytes are stored unchanged, so the buffer they were read into is the entry's.
    entry.bytes = source_.Take();
    entry.decodedSize = decodedSize;
    entry.storedSize = storedSize;
    return std::nullopt;
}

}  // namespace brimforge
