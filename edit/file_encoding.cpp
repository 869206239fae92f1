/*
 * Turns a file into stored bytes through the codec functions, using one source buffer that lasts
 * from file to file. A call checks that the type and level are supported, reads the file into that
 * buffer, then either encodes it or, for pre-encoded data, only asks for its decoded length. The
 * source buffer may leave with the result, after which the next non-empty read allocates a new
 * one.
 */
#include "edit/file_encoding.h"

#include <limits>
#include <new>

#include "platform/file_status.h"
#include "platform/readable_file.h"

namespace lumbra::edit {
namespace {

// The codecs whose plug-ins may encode with source and destination the same buffer.
bool encodesInPlace(int32_t encodeType) {
    return encodeType == LB_ENCODE_STORE || encodeType == LB_ENCODE_NOT;
}

// Running out of memory here costs only the time, so encode still returns its finished bytes; the
// caller decides whether a missing time is a failure.
std::optional<uint64_t> lastWriteTimeOf(std::u16string_view path) {
    try {
        return platform::lastWriteTime(path);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // as a time that cannot be taken
    }
}

}  // namespace

const CodecFunctions& linkedCodecs() {
    static constexpr CodecFunctions linked{LBA_IsSupportedEncodeType, LBA_GetMaximumEncodedLength,
                                           LBA_Encode, LBA_GetDecodedLength};
    return linked;
}

std::variant<EncodedFile, FileEncodingFailure> FileEncoder::encode(std::u16string_view path,
                                                                   int32_t encodeType, int32_t level,
                                                                   bool preEncoded) {
    if (codecs_.isSupportedEncodeType(LBA_ANY_PLUGIN, encodeType, level) == 0) {
        return FileEncodingFailure::unsupportedEncoding;
    }
    if (const auto failure = read(path)) return *failure;
    auto encoded = preEncoded ? takePreEncoded(encodeType) : encodeSource(encodeType, level);
    if (auto* file = std::get_if<EncodedFile>(&encoded)) file->lastWriteTime = lastWriteTimeOf(path);
    return encoded;
}

std::optional<FileEncodingFailure> FileEncoder::read(std::u16string_view path) {
    // The length stays 0 until the whole file has been read, so a failed read leaves no length
    // from the file before.
    sourceLength_ = 0;
    auto file = platform::ReadableFile::open(path);
    if (!file) return FileEncodingFailure::fileUnreadable;
    if (file->size() > std::numeric_limits<uint32_t>::max()) return FileEncodingFailure::fileTooLarge;
    const auto size = static_cast<size_t>(file->size());
    // The buffer only grows here: after a file of 10 bytes, one of 3 reuses it and fills the first
    // 3, which is why sourceLength_ and not source_.size() gives the file's length.
    if (size > source_.size()) {
        source_ = EntryBuffer();  // freed first: the old bytes are not needed
        auto larger = EntryBuffer::Allocate(size);
        if (!larger) return FileEncodingFailure::noMemoryForFile;
        source_ = std::move(*larger);
    }
    if (!file->readExactly(source_.bytes().first(size))) return FileEncodingFailure::fileUnreadable;
    sourceLength_ = static_cast<uint32_t>(size);
    return std::nullopt;
}

EntryBuffer FileEncoder::takeSource() {
    EntryBuffer taken = std::move(source_);
    taken.ShrinkTo(sourceLength_);
    // The move empties the pointer but leaves the old size_ behind. Without this reset, the next
    // read could find the buffer large enough and read into null.
    source_ = EntryBuffer();
    sourceLength_ = 0;
    return taken;
}

std::variant<EncodedFile, FileEncodingFailure> FileEncoder::encodeSource(int32_t encodeType, int32_t level) {
    const uint32_t decodedSize = sourceLength_;
    uint32_t capacity = 0;
    if (codecs_.getMaximumEncodedLength(LBA_ANY_PLUGIN, encodeType, level, decodedSize, &capacity) == 0) {
        return FileEncodingFailure::maximumLengthFailed;
    }
    // In place, the output has only the file's own bytes as room. A 100-byte file with a maximum
    // of 100 qualifies; with a maximum of 104 it gets a separate buffer.
    const bool inPlace = encodesInPlace(encodeType) && capacity <= decodedSize;
    EntryBuffer encoded;
    if (inPlace) {
        encoded = takeSource();
    } else {
        auto allocated = EntryBuffer::Allocate(capacity);
        if (!allocated) return FileEncodingFailure::noMemoryForEncoding;
        encoded = std::move(*allocated);
    }
    // After takeSource, source_ is empty, so the in-place source has to come from encoded.
    const std::byte* source = inPlace ? encoded.data() : source_.data();
    // Goes in as the room available and comes back as the length written.
    uint32_t length = capacity;
    // A length beyond the capacity would mean the plug-in wrote past the buffer it was given.
    if (codecs_.encode(LBA_ANY_PLUGIN, encodeType, level, source, decodedSize, encoded.data(), &length,
                       nullptr, 0) == 0 ||
        length > capacity) {
        return FileEncodingFailure::encodeFailed;
    }
    encoded.ShrinkTo(length);
    return EncodedFile{std::move(encoded), length, decodedSize, std::nullopt};
}

std::variant<EncodedFile, FileEncodingFailure> FileEncoder::takePreEncoded(int32_t encodeType) {
    uint32_t decodedSize = 0;
    if (codecs_.getDecodedLength(LBA_ANY_PLUGIN, encodeType, source_.data(), sourceLength_, &decodedSize) == 0) {
        return FileEncodingFailure::decodedLengthFailed;
    }
    // The file's bytes are stored unchanged, so the buffer they were read into is the entry's.
    const uint32_t storedSize = sourceLength_;
    // Braced initialisers run left to right and takeSource sets sourceLength_ to 0, so the length
    // has to be copied beforehand.
    return EncodedFile{takeSource(), storedSize, decodedSize, std::nullopt};
}

}  // namespace lumbra::edit
