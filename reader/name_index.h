// Finding an entry by name and extension in O(1) on average, ignoring letter case as the
// packing tool does when it refuses a second file of the same name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reader/archive_entry.h"

namespace lumbra::archive {

class NameIndex {
public:
    // Throws std::bad_alloc when memory runs out.
    explicit NameIndex(const std::vector<ArchiveEntry>& entries);

    // The first entry in table order with that name and extension (bytes of the archive code
    // page).
    std::optional<uint32_t> find(std::string_view name, std::string_view extension) const;

private:
    std::unordered_map<std::u16string, uint32_t> first_;
};

// What two names that the packing tool takes for one have in common: name and extension as
// UTF-16 with each letter folded, apart. Names whose bytes are no text in the archive code page
// keep their exact bytes, so that two of them never meet through the substitute character.
std::u16string nameKey(std::string_view name, std::string_view extension);

}  // namespace lumbra::archive
