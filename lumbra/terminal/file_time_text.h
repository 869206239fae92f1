// Last-write times as the archive commands show them.
#pragma once

#include <cstdint>
#include <string>

namespace lumbra::cli {

// A Windows file time (100 ns units since 1601-01-01 UTC) as local time in ISO 8601,
// "2008-03-27T14:05:09"; "-" for a time the system cannot express locally.
std::string formatLocalTime(uint64_t windowsFileTime);

}  // namespace lumbra::cli
