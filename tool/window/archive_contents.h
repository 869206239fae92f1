// An archive opened into the window's list: each entry as a row shows it, with the level that
// reproduces its stored bytes (the level `lumbra unpack` finds), and what is needed to notice
// later that the file changed behind the window's back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/source_archive.h"

namespace brimforge {

struct ListedEntry {
    uint32_t index = 0;  // position in the archive, from 0
    std::u16string name;
    std::u16string ext;
    int32_t encodeType = 0;
    // nullopt: no level of the loaded plug-ins encodes the contents to the stored bytes (data of
    // another encoder, or a type no plug-in decodes); the entry is then kept as it is.
    std::optional<int32_t> level;
    uint32_t decodedSize = 0;
    uint32_t storedSize = 0;
    uint64_t lastWriteTime = 0;  // Windows file time
};

// What the file looked like when it was opened. A build that copies entries compares it again
// before it trusts the offsets it read then.
using ArchiveStamp = lumbra::edit::FileIdentity;

struct ArchiveContents {
    std::u16string path;
    ArchiveStamp stamp;
    std::vector<ListedEntry> entries;
};

enum class ArchiveOpenFailure {
    none,
    unreadable,    // no file, or one that cannot be read
    notAnArchive,  // it does not start as a Lumbra archive does
    damaged,       // a fault in its own bytes
};

struct ArchiveOpening {
    std::optional<ArchiveContents> contents;  // set exactly when failure is none
    ArchiveOpenFailure failure = ArchiveOpenFailure::none;
    // The first faults, one line each ("entry 2 "b.txt", byte 1234: ..."), and how many there
    // are in all.
    std::vector<std::u16string> faults;
    uint64_t faultCount = 0;
};

inline constexpr size_t kFaultsShown = 5;

// Reads the archive with every check `lumbra test` makes, decoding each entry through the loaded
// plug-ins and looking for its level. An entry of a type that no plug-in decodes is no fault.
ArchiveOpening OpenArchiveContents(std::u16string_view path);

}  // namespace brimforge
