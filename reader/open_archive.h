// An archive opened for reading entries: what the public C functions are thin wrappers of.
//
// Opening reads the header and the entry table only and refuses an archive whose layout is not
// the packer's; reading an entry reads its stored bytes only. Every const function may run on
// several threads at once; decoders() may change only while no other thread uses the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "reader/archive_entry.h"
#include "reader/archive_reader.h"
#include "reader/byte_source.h"
#include "reader/decoder_table.h"
#include "reader/name_index.h"
#include "reader/reader_status.h"

namespace lumbra::archive {

class OpenArchive {
public:
    // On success out holds the archive. Throws std::bad_alloc when memory runs out.
    static ReaderStatus open(std::unique_ptr<ByteSource> source, std::unique_ptr<OpenArchive>& out);
    // Maps the file where it can (the stored bytes are then used where they lie) and reads it
    // with positioned reads otherwise.
    static ReaderStatus openFile(std::u16string_view path, std::unique_ptr<OpenArchive>& out);

    uint32_t entryCount() const { return static_cast<uint32_t>(entries_.size()); }
    // nullptr for an index past the last entry.
    const ArchiveEntry* entry(uint32_t index) const;
    std::optional<uint32_t> find(std::string_view name, std::string_view extension) const;

    // The entry's decoded bytes into buffer (at least decodedSize bytes), its CRC checked first.
    ReaderStatus read(uint32_t index, std::span<std::byte> buffer) const;
    // The entry's stored bytes into buffer (at least storedSize bytes), its CRC checked.
    ReaderStatus readStored(uint32_t index, std::span<std::byte> buffer) const;
    // Up to buffer.size() stored bytes from offset on; length is how many were written.
    ReaderStatus readStoredPart(uint32_t index, uint64_t offset, std::span<std::byte> buffer,
                                size_t& length) const;
    // Every check of the whole file, then every entry that has a decoder decoded.
    ReaderStatus verify() const;

    DecoderTable& decoders() { return decoders_; }

private:
    OpenArchive(std::unique_ptr<ByteSource> source, ArchiveIndex&& index);

    // The stored bytes of a sound entry where they lie, or copied into spare when the source
    // is not in memory (spare is then grown to fit); CRC-checked when checkCrc is set.
    ReaderStatus storedBytes(const ArchiveEntry& entry, ByteBuffer& spare, bool checkCrc,
                             std::span<const std::byte>& stored) const;
    ReaderStatus decode(const ArchiveEntry& entry, std::span<const std::byte> stored,
                        std::span<std::byte> decoded) const;

    std::unique_ptr<ByteSource> source_;
    std::vector<ArchiveEntry> entries_;
    NameIndex names_;
    DecoderTable decoders_;
};

}  // namespace lumbra::archive
