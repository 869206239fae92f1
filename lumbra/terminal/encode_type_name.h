// The names of the encode types, as the archive commands show them.
#pragma once

#include <cstdint>
#include <string>

namespace lumbra::cli {

// "Store", "Quenza", "Fennick" or "Not"; any other value reads "Unknown (N)".
std::string encodeTypeName(int32_t encodeType);

}  // namespace lumbra::cli
