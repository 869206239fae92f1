// A file made into an entry's stored bytes, as the packing tool has always made it: the pair's
// support asked first, the file read whole, encoded through the manager's any index (or, taken
// as pre-encoded, measured by the decoder), and the file's last-write time taken after the
// read. The one way that both the tool's build and an edit encode a file.
//
// Codec requests only, so that files may be encoded on several threads at once; the packer and
// the hash slots stay with the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "edit/entry_buffer.h"
#include "lumbra/manager.h"

namespace lumbra::edit {

// The manager's functions an encoding calls, always with the any index: the linked ones, or a
// caller's stand-ins (a test's failing call).
struct CodecFunctions {
    decltype(&LBA_IsSupportedEncodeType) isSupportedEncodeType;
    decltype(&LBA_GetMaximumEncodedLength) getMaximumEncodedLength;
    decltype(&LBA_Encode) encode;
    decltype(&LBA_GetDecodedLength) getDecodedLength;
};

// The functions of the manager library the program is linked with.
const CodecFunctions& linkedCodecs();

enum class FileEncodingFailure {
    unsupportedEncoding,  // no plug-in encodes the pair (asked before the file is read)
    fileUnreadable,       // not a regular file that can be opened and read whole
    fileTooLarge,         // 4 GiB or more, more than an entry's size can say
    noMemoryForFile,
    maximumLengthFailed,  // the plug-ins would not say how large the encoded data can be
    noMemoryForEncoding,
    encodeFailed,         // the encode failed or said it wrote more than it was given room for
    decodedLengthFailed,  // pre-encoded data whose decoded length the plug-ins cannot find
};

struct EncodedFile {
    EntryBuffer buffer;  // the stored bytes first: a buffer that could not shrink holds more
    uint32_t storedSize = 0;
    uint32_t decodedSize = 0;
    // Taken after the read, so that a file written meanwhile shows its new time; nullopt when
    // the system would not give it.
    std::optional<uint64_t> lastWriteTime;
};

// Encodes files one after another; one encoder per thread. The buffer a file is read into
// grows to the largest file so far and is kept for the next one: allocating anew for every
// file leaves the allocator holding freed blocks that later, larger entries cannot reuse.
// Store and Not are encoded in that buffer itself, which then becomes the entry's, sparing a
// second buffer as large as the file and a copy of every byte into it.
class FileEncoder {
public:
    // codecs is copied (a few pointers), so that a caller's need not outlive the encoder.
    explicit FileEncoder(const CodecFunctions& codecs = linkedCodecs()) : codecs_(codecs) {}

    std::variant<EncodedFile, FileEncodingFailure> encode(std::u16string_view path, int32_t encodeType,
                                                          int32_t level, bool preEncoded);

private:
    std::optional<FileEncodingFailure> read(std::u16string_view path);
    // The file's bytes handed over as an entry's own buffer; the next read allocates anew.
    EntryBuffer takeSource();
    std::variant<EncodedFile, FileEncodingFailure> encodeSource(int32_t encodeType, int32_t level);
    std::variant<EncodedFile, FileEncodingFailure> takePreEncoded(int32_t encodeType);

    CodecFunctions codecs_;
    EntryBuffer source_;
    uint32_t sourceLength_ = 0;
};

}  // namespace lumbra::edit
