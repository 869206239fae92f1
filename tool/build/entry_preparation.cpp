#include "tool/build/entry_preparation.h"

#include <exception>

#include "tool/messages/messages.h"

namespace brimforge {
namespace {

using lumbra::edit::FileEncodingFailure;

StepFailure stepOf(FileEncodingFailure failure) {
    switch (failure) {
        case FileEncodingFailure::unsupportedEncoding: return {text::kUnsupportedEncodeType};
        case FileEncodingFailure::maximumLengthFailed: return {text::kMaximumEncodedLengthFailed};
        case FileEncodingFailure::noMemoryForEncoding: return {text::kMemoryAllocationFailed};
        case FileEncodingFailure::encodeFailed: return {text::kEncodeFailed};
        case FileEncodingFailure::decodedLengthFailed: return {text::kDecodedLengthFailed};
        // A file too large for an entry, or for memory, is one the tool could not open.
        case FileEncodingFailure::fileUnreadable:
        case FileEncodingFailure::fileTooLarge:
        case FileEncodingFailure::noMemoryForFile: break;
    }
    return {text::kFileOpenFailed, true};
}

}  // namespace

EntryPreparer::EntryPreparer(const LumbraManagerFunctions& manager)
    : encoder_({manager.IsSupportedEncodeType, manager.GetMaximumEncodedLength, manager.Encode,
                manager.GetDecodedLength}) {}

PreparedEntry EntryPreparer::Prepare(const TBrimforgeTargetFileInfo& record) {
    PreparedEntry entry;
    try {
        auto encoded = encoder_.encode(record.FileFullPath, record.EncodeType, record.CompressionLevel,
                                       record.PreEncoded);
        if (const auto* failure = std::get_if<FileEncodingFailure>(&encoded)) {
            entry.failure = stepOf(*failure);
            return entry;
        }
        auto& made = std::get<lumbra::edit::EncodedFile>(encoded);
        entry.bytes = std::move(made.buffer);
        entry.storedSize = made.storedSize;
        entry.decodedSize = made.decodedSize;
        if (made.lastWriteTime) {
            entry.lastWrite = LB_FileTime{static_cast<uint32_t>(*made.lastWriteTime),
                                          static_cast<uint32_t>(*made.lastWriteTime >> 32)};
        }
    } catch (const std::exception&) {
        // Whatever goes wrong while the file is read and encoded counts as a file that
        // could not be opened, as the allocation failures of the steps themselves do not.
        entry = PreparedEntry{};
        entry.failure = StepFailure{text::kFileOpenFailed, true};
    }
    return entry;
}

}  // namespace brimforge
