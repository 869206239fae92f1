/*
 * Streams an archive front to back without seeking: header, stored bytes padded with zeros,
 * records in slot order, then a two-byte CRC. writeArchive opens the replacing file and wraps it
 * in a sink that hashes and buffers what writeBody feeds it. The sink has to be flushed before the
 * trailer, which goes straight to the file. A failure at any step returns before commit.
 */
#include "manager/archive_writer.h"

#include <array>
#include <cstring>
#include <vector>

#include "common/archive_format.h"
#include "common/little_endian.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"

namespace lumbra::manager {
namespace {

// Folds every byte into the archive's hash slot on its way out, and gathers the many small
// pieces (fill, records) into large writes while passing large entry data straight through.
class ChecksummedSink {
public:
    ChecksummedSink(platform::ReplacingFile& file, HashSlots& hashes)
        : file_(file), hashes_(hashes) {
        buffer_.reserve(kBufferSize);
        hashes_.reset(HashSlots::kArchiveSlot);
    }

    bool put(std::span<const std::byte> bytes) {
        hashes_.fold(HashSlots::kArchiveSlot, bytes);
        // Waiting bytes must go out before a large block bypasses the buffer, or the file order
        // would break. With 65,000 bytes held, a 48-byte record still fits under 65,536, while a
        // 1,000-byte piece forces a flush.
        if (buffer_.size() + bytes.size() > kBufferSize && !flush()) return false;
        if (bytes.size() >= kBufferSize) return file_.write(bytes);
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return true;
    }

    bool flush() {
        const bool ok = file_.write(buffer_);
        // The buffer is emptied even when the write failed, so those bytes cannot be retried and
        // the caller has to give up.
        buffer_.clear();
        return ok;
    }

private:
    static constexpr size_t kBufferSize = 64 * 1024;

    platform::ReplacingFile& file_;
    HashSlots& hashes_;
    std::vector<std::byte> buffer_;
};

std::array<std::byte, archive::kHeaderSize> encodeHeader(const ArchiveHeader& header) {
    namespace field = archive::header_field;
    std::array<std::byte, archive::kHeaderSize> bytes{};
    std::memcpy(bytes.data(), archive::kMagic.data(), archive::kMagic.size());
    bytes[field::kFlag] = std::byte{header.flag};
    bytes[field::kKind] = std::byte{header.kind};
    storeLittleEndian32(bytes.data() + field::kDataAreaSize, header.dataAreaSize);
    storeLittleEndian32(bytes.data() + field::kEntryCount, header.entryCount);
    return bytes;
}

bool writeBody(ChecksummedSink& sink, const ArchiveHeader& header,
               std::span<const PackerSlot> slots) {
    static constexpr std::array<std::byte, archive::kDataAlignment> kZeros{};
    if (!sink.put(encodeHeader(header))) return false;
    for (const PackerSlot& slot : slots) {
        const uint32_t size = slot.record.storedSize();
        if (size == 0) continue;
        if (slot.data == nullptr) return false;
        if (!sink.put({static_cast<const std::byte*>(slot.data), size})) return false;
        // Zeros carry the data to the next 16-byte boundary, matching the offsets given by
        // Packer::resolvePositions: 20 stored bytes get 12, 32 get none.
        const uint32_t fill = static_cast<uint32_t>(archive::paddedSize(size) - size);
        if (!sink.put(std::span(kZeros).first(fill))) return false;
    }
    for (const PackerSlot& slot : slots) {
        if (!sink.put(slot.record.bytes())) return false;
    }
    return true;
}

}  // namespace

bool writeArchive(std::string_view path, const ArchiveHeader& header,
                  std::span<const PackerSlot> slots, HashSlots& hashes) {
    // The caller's 8-bit path names the file in the system's 8-bit form; bytes that form does
    // not define would name some other file.
    const auto widePath = platform::fromNativePath(path);
    if (!widePath) return false;
    auto file = platform::ReplacingFile::create(*widePath);
    if (!file) return false;
    ChecksummedSink sink(*file, hashes);
    if (!writeBody(sink, header, slots) || !sink.flush()) return false;
    // Read once the body is through; the trailer bypasses the sink, so the CRC does not cover
    // itself.
    const uint16_t crc = hashes.value(HashSlots::kArchiveSlot);
    std::array<std::byte, 2> trailer{};
    storeLittleEndian16(trailer.data(), crc);
    return file->write(trailer) && file->commit();
}

}  // namespace lumbra::manager
