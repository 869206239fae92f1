/*
 * Opens an archive and answers lookups, reads and a full check from its entry table. openFile
 * picks a source and passes it to open, which checks the magic and the layout before an object
 * exists. Reading then goes from an index to its entry, from there to the stored bytes with their
 * CRC, and last through the decoder. A ReadError becomes a status here, while std::bad_alloc
 * during opening passes to the caller.
 */
#include "reader/open_archive.h"

#include <algorithm>
#include <new>

#include "common/crc16.h"
#include "reader/builtin_decoders.h"

namespace lumbra::archive {
namespace {

// What an archive whose table was read but is not sound fails with at open. Flag and kind
// bytes other than the packer's change nothing about where the entries lie, so such an archive
// still opens (verify reports them).
ReaderStatus openStatus(const ArchiveIndex& index) {
    // Asked first, so an archive with nothing worse than odd header bytes opens; the length only
    // decides how an unsound one is named.
    if (index.soundButForItsHeaderBytes()) return ReaderStatus::ok;
    if (index.fileSize < archiveLength(0, 0)) return ReaderStatus::notAnArchive;
    return ReaderStatus::damaged;
}

bool startsWithMagic(ByteSource& source) {
    std::array<std::byte, kMagic.size()> start{};
    // Without this test a file shorter than the magic would make read throw, and open would answer
    // readFailed instead of notAnArchive.
    if (source.size() < start.size()) return false;
    source.read(0, start);
    return std::equal(start.begin(), start.end(), kMagic.begin(),
                      [](std::byte b, char c) { return std::to_integer<char>(b) == c; });
}

}  // namespace

// Members are initialised in the order they are declared, so names_ is built from entries_ after
// the move; index.entries has been emptied by then.
OpenArchive::OpenArchive(std::unique_ptr<ByteSource> source, ArchiveIndex&& index)
    : source_(std::move(source)), entries_(std::move(index.entries)), names_(entries_) {}

ReaderStatus OpenArchive::open(std::unique_ptr<ByteSource> source, std::unique_ptr<OpenArchive>& out) {
    try {
        if (!startsWithMagic(*source)) return ReaderStatus::notAnArchive;
        ArchiveIndex index = readArchiveLayout(*source);
        if (const ReaderStatus status = openStatus(index); status != ReaderStatus::ok) return status;
        // The constructor is private, so std::make_unique could not call it. On every failure out
        // keeps what it held, and the source is destroyed with the parameter.
        out.reset(new OpenArchive(std::move(source), std::move(index)));
        return ReaderStatus::ok;
    } catch (const ReadError&) {
        return ReaderStatus::readFailed;
    }
}

ReaderStatus OpenArchive::openFile(std::u16string_view path, std::unique_ptr<OpenArchive>& out) {
    bool regularFile = false;
    if (auto mapped = MappedSource::open(path, regularFile)) {
        return open(std::make_unique<MappedSource>(std::move(*mapped)), out);
    }
    // The flag set by the failed mapping tells a path that is no regular file from one that merely
    // could not be mapped; only the latter gets a second try.
    if (!regularFile) return ReaderStatus::cannotOpen;
    // Too large for the address space, or a file that cannot be mapped: read it piece by piece.
    if (auto file = FileSource::open(path)) return open(std::make_unique<FileSource>(std::move(*file)), out);
    return ReaderStatus::cannotOpen;
}

const ArchiveEntry* OpenArchive::entry(uint32_t index) const {
    return index < entries_.size() ? &entries_[index] : nullptr;
}

std::optional<uint32_t> OpenArchive::find(std::string_view name, std::string_view extension) const {
    return names_.find(name, extension);
}

ReaderStatus OpenArchive::storedBytes(const ArchiveEntry& entry, ByteBuffer& spare, bool checkCrc,
                                      std::span<const std::byte>& stored) const {
    // An entry of no stored bytes takes this branch even when the source is not in memory, and
    // yields an empty span without a read.
    if (const auto whole = source_->contiguous(); !whole.empty() || entry.storedSize == 0) {
        stored = whole.empty() ? whole : whole.subspan(static_cast<size_t>(entry.dataFileOffset()), entry.storedSize);
    } else {
        try {
            readStoredBytes(*source_, entry, spare);
        } catch (const EntryMemoryError&) {
            return ReaderStatus::outOfMemory;
        } catch (const ReadError&) {
            return ReaderStatus::readFailed;
        }
        // stored now views spare, so the caller must keep spare alive and unchanged while using
        // it.
        stored = spare;
    }
    // The CRC covers the stored bytes, not the decoded ones; an entry without a CRC passes
    // unchecked.
    if (checkCrc && entry.hasCrc() && crc16(stored) != entry.crc) return ReaderStatus::crcMismatch;
    return ReaderStatus::ok;
}

ReaderStatus OpenArchive::decode(const ArchiveEntry& entry, std::span<const std::byte> stored,
                                 std::span<std::byte> decoded) const {
    const Decoder& decoder = decoders_.of(entry.encodeType);
    if (!decoder) return ReaderStatus::noDecoder;
    return decoder.decode(entry.encodeType, stored, decoded) ? ReaderStatus::ok : ReaderStatus::badData;
}

ReaderStatus OpenArchive::read(uint32_t index, std::span<std::byte> buffer) const {
    const ArchiveEntry* found = entry(index);
    if (found == nullptr) return ReaderStatus::noSuchEntry;
    if (buffer.size() < found->decodedSize) return ReaderStatus::bufferTooSmall;
    // decode asks this too, but asking here spares reading and checking bytes that nothing could
    // decode.
    if (!decoders_.of(found->encodeType)) return ReaderStatus::noDecoder;
    ByteBuffer spare;  // stays empty where the source is in memory
    std::span<const std::byte> stored;
    // The CRC is settled before decoding starts, so a mismatch leaves the caller's buffer
    // untouched.
    if (const ReaderStatus status = storedBytes(*found, spare, true, stored); status != ReaderStatus::ok) {
        return status;
    }
    return decode(*found, stored, buffer.first(found->decodedSize));
}

ReaderStatus OpenArchive::readStored(uint32_t index, std::span<std::byte> buffer) const {
    const ArchiveEntry* found = entry(index);
    if (found == nullptr) return ReaderStatus::noSuchEntry;
    if (buffer.size() < found->storedSize) return ReaderStatus::bufferTooSmall;
    const auto destination = buffer.first(found->storedSize);
    try {
        // Reads straight into the caller's buffer, so after a crcMismatch it already holds the
        // mismatching bytes.
        source_->read(found->dataFileOffset(), destination);
    } catch (const ReadError&) {
        return ReaderStatus::readFailed;
    }
    if (found->hasCrc() && crc16(destination) != found->crc) return ReaderStatus::crcMismatch;
    return ReaderStatus::ok;
}

ReaderStatus OpenArchive::readStoredPart(uint32_t index, uint64_t offset, std::span<std::byte> buffer,
                                         size_t& length) const {
    const ArchiveEntry* found = entry(index);
    if (found == nullptr) return ReaderStatus::noSuchEntry;
    // Cuts the request at the entry's end so it cannot run into the next entry's data. With
    // storedSize 100, offset 90 and a buffer of 32, left is 10 and length becomes 10. No CRC is
    // compared, since the recorded one covers the whole entry.
    const uint64_t left = offset < found->storedSize ? found->storedSize - offset : 0;
    const auto part = buffer.first(static_cast<size_t>(std::min<uint64_t>(left, buffer.size())));
    try {
        source_->read(found->dataFileOffset() + offset, part);
    } catch (const ReadError&) {
        return ReaderStatus::readFailed;
    }
    length = part.size();
    return ReaderStatus::ok;
}

ReaderStatus OpenArchive::verify() const {
    try {
        const ArchiveIndex full = readArchive(*source_);
        // total() includes the CRC mismatches, so a larger total means some other fault, which
        // takes precedence: 3 with 2 mismatches is damaged, 2 with 2 is crcMismatch.
        if (full.faults.total() > full.faults.crcMismatches()) return ReaderStatus::damaged;
        if (full.faults.crcMismatches() > 0) return ReaderStatus::crcMismatch;
    } catch (const ReadError&) {
        return ReaderStatus::readFailed;
    } catch (const std::bad_alloc&) {
        return ReaderStatus::outOfMemory;
    }
    ByteBuffer spare;
    ByteBuffer decoded;
    for (const ArchiveEntry& entry : entries_) {
        if (!decoders_.of(entry.encodeType)) continue;
        std::span<const std::byte> stored;
        // No CRC check here, because readArchive has just found no mismatch.
        if (const ReaderStatus status = storedBytes(entry, spare, false, stored); status != ReaderStatus::ok) {
            return status;
        }
        // Asked before the buffer is sized, so a decodedSize refused here costs no allocation.
        if (!mayDecodeTo(decoders_.of(entry.encodeType).function, stored, entry.decodedSize)) {
            return ReaderStatus::badData;
        }
        try {
            resizeForDecoding(decoded, entry.decodedSize);
        } catch (const std::bad_alloc&) {
            return ReaderStatus::outOfMemory;
        }
        // Only the status matters: the next entry reuses the buffer, and the first failure ends
        // the walk.
        if (const ReaderStatus status = decode(entry, stored, decoded); status != ReaderStatus::ok) {
            return status;
        }
    }
    return ReaderStatus::ok;
}

}  // namespace lumbra::archive
