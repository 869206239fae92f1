#include "manager/archive_writer.h"

#include <array>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "common/archive_format.h"
#include "common/little_endian.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"

namespace lumbra::manager {
namespace {

// Gathers the many small pieces (fill, records) into large writes while passing large entry
// data straight through.
class GatheringSink {
public:
    explicit GatheringSink(platform::ReplacingFile& file) : file_(file) { buffer_.reserve(kBufferSize); }

    bool put(std::span<const std::byte> bytes) {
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
    static constexpr size_t kBufferSize = 256 * 1024;

    platform::ReplacingFile& file_;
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

// Every byte before the closing CRC, piece by piece in file order, to take(piece), which
// returns false to stop; false when it did, or when a slot has stored bytes but no data.
template <typename Take>
bool forEachPiece(const ArchiveHeader& header, std::span<const PackerSlot> slots, Take take) {
    static constexpr std::array<std::byte, archive::kDataAlignment> kZeros{};
    const auto headerBytes = encodeHeader(header);
    if (!take(std::span<const std::byte>(headerBytes))) return false;
    for (const PackerSlot& slot : slots) {
        const uint32_t size = slot.record.storedSize();
        if (size == 0) continue;
        if (slot.data == nullptr) return false;
        if (!take(std::span(static_cast<const std::byte*>(slot.data), size))) return false;
        const uint32_t fill = static_cast<uint32_t>(archive::paddedSize(size) - size);
        if (!take(std::span(kZeros).first(fill))) return false;
    }
    for (const PackerSlot& slot : slots) {
        if (!take(slot.record.bytes())) return false;
    }
    return true;
}

// The archive's CRC-16, folded into the hash slot on a thread of its own while the bytes are
// written: the write waits on the system's copying into the file, and summing the same bytes
// meanwhile takes nothing from it. Where no thread can be had, the sum is taken first.
class ArchiveCrc {
public:
    ArchiveCrc(const ArchiveHeader& header, std::span<const PackerSlot> slots, HashSlots& hashes)
        : header_(header), slots_(slots), hashes_(hashes) {
        hashes_.reset(HashSlots::kArchiveSlot);
        try {
            summer_ = std::thread([this] { sum(); });
        } catch (const std::system_error&) {
            sum();
        }
    }
    ArchiveCrc(const ArchiveCrc&) = delete;
    ArchiveCrc& operator=(const ArchiveCrc&) = delete;
    ~ArchiveCrc() { finish(); }

    // The CRC of every byte before the closing one.
    uint16_t value() {
        finish();
        return hashes_.value(HashSlots::kArchiveSlot);
    }

private:
    // A slot with stored bytes but no data ends the sum early; the write stops at the same slot
    // and fails the save, so such a sum is never written.
    void sum() {
        (void)forEachPiece(header_, slots_, [&](std::span<const std::byte> piece) {
            hashes_.fold(HashSlots::kArchiveSlot, piece);
            return true;
        });
    }
    void finish() {
        if (summer_.joinable()) summer_.join();
    }

    const ArchiveHeader& header_;
    std::span<const PackerSlot> slots_;
    HashSlots& hashes_;
    std::thread summer_;
};

}  // namespace

bool writeArchive(std::string_view path, const ArchiveHeader& header,
                  std::span<const PackerSlot> slots, HashSlots& hashes) {
    // The caller's 8-bit path names the file in the system's 8-bit form; bytes that form does
    // not define would name some other file.
    const auto widePath = platform::fromNativePath(path);
    if (!widePath) return false;
    auto file = platform::ReplacingFile::create(*widePath);
    if (!file) return false;
    ArchiveCrc crc(header, slots, hashes);
    GatheringSink sink(*file);
    if (!forEachPiece(header, slots, [&](std::span<const std::byte> piece) { return sink.put(piece); }) ||
        !sink.flush()) {
        return false;
    }
    std::array<std::byte, 2> trailer{};
    storeLittleEndian16(trailer.data(), crc.value());
    return file->write(trailer) && file->commit();
}

}  // namespace lumbra::manager
