// What an edited archive is to hold: its entries in order, each either an entry of the archive
// being edited, copied as it is stored, or a file to be encoded as the packing tool encodes it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lumbra::edit {

// An entry of the source archive, by its position there. Its stored bytes, encode type, CRC
// flag, CRC, time and decoded size go over unchanged; only the name may differ.
struct CopiedEntry {
    uint32_t sourceIndex = 0;
};

// A file, encoded with a type and level (or, pre-encoded, stored byte for byte as data of
// that type), with the file's last-write time.
struct FileEntry {
    std::u16string path;
    int32_t encodeType = 0;
    int32_t level = 0;
    bool preEncoded = false;
};

struct PlannedEntry {
    // Bytes in the archive code page, as the entry record holds them: the packer takes at most
    // 21 and 3 of them, so callers check the rule before they plan.
    std::string name;
    std::string extension;
    std::variant<CopiedEntry, FileEntry> origin;
};

struct EditPlan {
    std::vector<PlannedEntry> entries;
};

}  // namespace lumbra::edit
