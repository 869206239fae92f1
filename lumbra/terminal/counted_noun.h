// Counts in the program's messages, with the noun in the form the number takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumbra::cli {

// "1 fault", "0 faults", "2 entries".
inline std::string countedNoun(uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

}  // namespace lumbra::cli
