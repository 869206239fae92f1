// The --type and --level options of the commands that encode files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumbra::cli {

struct EncodingChoice {
    std::optional<int32_t> type;
    std::optional<int32_t> level;
};

// A type is a number from 0 to 255 (the byte an entry stores) or the name of a defined type in
// any case (store, quenza, fennick, not); a level a number from 0 to 5. Throws UsageError for
// anything else.
EncodingChoice parseEncodingChoice(const std::optional<std::string>& type,
                                   const std::optional<std::string>& level);

}  // namespace lumbra::cli
