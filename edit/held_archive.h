// An archive read for an edit: the whole file read into memory once, on several threads, and
// checked there as readArchive checks it (the entries' CRC-16 summed on several threads too).
// An edit then copies entries straight from the bytes it checked: nothing is read or summed a
// second time, and nothing that happens to the file afterwards can change what is copied.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "reader/archive_reader.h"
#include "reader/byte_source.h"

namespace lumbra::edit {

struct HeldArchive {
    archive::FileSource source;  // holds the file's bytes, or reads through the file (see below)
    archive::ArchiveIndex index;
};

// Reads the archive at path (UTF-16) on `threads` threads (0: one per core). progress, called on
// the calling thread, counts the bytes read. When there is no memory for the whole file, the
// source reads through the file instead and the checks go as readArchive makes them; an edit
// then reads and checks its copies again. nullopt when the path names no regular file that can
// be opened; throws archive::ReadError when it cannot be read, as readArchive does.
std::optional<HeldArchive> readHeldArchive(std::u16string_view path, unsigned threads = 0,
                                           const archive::ReadProgress& progress = {});

// How an archive's bytes are had: read through the file as they are asked for (to take a few
// entries out), or held in memory after one read of the whole file, for an edit that copies
// entries from the very bytes that were checked.
enum class ArchiveReading { throughTheFile, held };

// The archive at path read as `reading` says: held, as readHeldArchive reads it; through the
// file, opened and read by readArchive (threads then play no part). nullopt and ReadError as
// readHeldArchive gives them.
std::optional<HeldArchive> readArchiveFile(std::u16string_view path, ArchiveReading reading,
                                           unsigned threads = 0, const archive::ReadProgress& progress = {});

// The stored bytes of a sound entry among the held bytes of its archive; a held archive lies
// whole in memory, so its offsets fit the address space.
inline std::span<const std::byte> storedBytesIn(std::span<const std::byte> held,
                                                const archive::ArchiveEntry& entry) {
    return held.subspan(static_cast<size_t>(entry.dataFileOffset()), entry.storedSize);
}

}  // namespace lumbra::edit
