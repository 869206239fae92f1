#include "edit/held_archive.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "common/crc16.h"
#include "edit/claimed_work.h"
#include "platform/readable_file.h"
#include "reader/byte_buffer.h"

namespace lumbra::edit {
namespace {

// Large enough that a read costs little beside its bytes, small enough to spread a file of a
// few hundred MiB over every core.
constexpr size_t kReadPiece = size_t{8} << 20;

// The whole file, or nullopt when there is no memory for it. Throws ReadError when a read fails.
std::optional<archive::ByteBuffer> readWhole(const platform::ReadableFile& file, unsigned threads,
                                             const archive::ReadProgress& progress) {
    const auto size = archive::sizeInMemory(file.size());
    if (!size) return std::nullopt;
    archive::ByteBuffer bytes;
    try {
        archive::resizeInMemory(bytes, *size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const size_t pieces = (*size + kReadPiece - 1) / kReadPiece;
    std::atomic<uint64_t> done{0};
    const bool read = doClaimedWork(
        pieces, threads,
        [&](size_t piece) {
            const size_t offset = piece * kReadPiece;
            const auto room = std::span(bytes).subspan(offset, std::min(kReadPiece, *size - offset));
            if (!file.readAt(offset, room)) return false;
            done.fetch_add(room.size(), std::memory_order_relaxed);
            return true;
        },
        [&] {
            if (progress) progress(done.load(std::memory_order_relaxed), file.size());
        });
    if (!read) throw archive::ReadError("cannot read the archive's " + std::to_string(file.size()) + " bytes");
    return bytes;
}

// By entry index, the CRC-16 from 0 of the stored bytes of every entry whose data is sound.
std::vector<uint16_t> dataSums(const archive::FileSource& source,
                               const std::vector<archive::ArchiveEntry>& entries, unsigned threads) {
    std::vector<uint16_t> sums(entries.size(), 0);
    const std::span<const std::byte> bytes = source.held();
    doClaimedWork(entries.size(), threads, [&](size_t index) {
        const archive::ArchiveEntry& entry = entries[index];
        if (entry.dataSound) sums[index] = crc16Update(0, storedBytesIn(bytes, entry));
        return true;
    });
    return sums;
}

}  // namespace

std::optional<HeldArchive> readHeldArchive(std::u16string_view path, unsigned threads,
                                           const archive::ReadProgress& progress) {
    std::optional<archive::ByteBuffer> bytes;
    {
        const auto file = platform::ReadableFile::open(path);
        if (!file) return std::nullopt;
        bytes = readWhole(*file, threads, progress);
    }
    if (!bytes) return readArchiveFile(path, ArchiveReading::throughTheFile, threads, progress);
    HeldArchive held{archive::FileSource::holding(std::move(*bytes)), {}};
    held.index = archive::readArchiveLayout(held.source);
    // Placement is checked: the data of every sound entry lies inside the file.
    const std::vector<uint16_t> sums = dataSums(held.source, held.index.entries, threads);
    archive::checkArchiveBytes(held.source, held.index, {}, sums);
    return held;
}

std::optional<HeldArchive> readArchiveFile(std::u16string_view path, ArchiveReading reading, unsigned threads,
                                           const archive::ReadProgress& progress) {
    if (reading == ArchiveReading::held) return readHeldArchive(path, threads, progress);
    auto source = archive::FileSource::open(path);
    if (!source) return std::nullopt;
    archive::ArchiveIndex index = archive::readArchive(*source, progress);
    return HeldArchive{std::move(*source), std::move(index)};
}

}  // namespace lumbra::edit
