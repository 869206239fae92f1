// The entries a round-trip input describes: what the packing tool is given for each, and what
// the archive must give back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumbra::fuzz {

struct FuzzedEntry {
    std::string name;  // bytes in the archive code page, exact text there
    std::string extension;
    int32_t encodeType = 0;
    int32_t level = 0;
    bool preEncoded = false;
    std::vector<std::byte> file;      // the source file: the contents, or the stored data when pre-encoded
    std::vector<std::byte> contents;  // what the entry decodes to
    uint64_t lastWriteTime = 0;
};

// Where the times may lie: anywhere a file time can, or only where every file system keeps
// them (for a work folder that does not keep them all).
enum class TimeRange { any, common };

// Entries as the packing tool takes them: names within the 21+3 rule, never both empty, no line
// break (no list line could hold it), no two alike ignoring case. Types Store, Quenza at levels
// 0 and 5, Not, and pre-encoded data of each.
std::vector<FuzzedEntry> fuzzedEntries(std::span<const uint8_t> input, TimeRange times);

}  // namespace lumbra::fuzz
