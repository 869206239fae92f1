// The archive an edit starts from, as it was read, and whether it is still that archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reader/archive_reader.h"
#include "reader/byte_source.h"

namespace lumbra::edit {

// What the file at a path was when it was read: an edit that copies entries from it refuses
// to go on once either has changed, rather than copy or replace bytes it never checked.
struct FileIdentity {
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;

    bool operator==(const FileIdentity&) const = default;
};

// nullopt when the path names no file that can be opened.
std::optional<FileIdentity> identityOf(std::u16string_view path);

// An archive as read, borrowed for one edit: the source and the index stay the caller's and
// must outlive the write. Copied entries must have sound data. Where `bytes` holds the file's
// bytes (see readHeldArchive), copies are taken from them as the index checked them; otherwise
// each is read again and checked against its CRC, and when the new archive replaces the source,
// the write lets go of the file behind `bytes` (releaseFile) once every copy is read, since
// Windows refuses to replace an open file.
struct SourceArchive {
    std::u16string path;
    archive::FileSource& bytes;
    const archive::ArchiveIndex& index;
    FileIdentity identity;  // taken before the archive was read
};

}  // namespace lumbra::edit
