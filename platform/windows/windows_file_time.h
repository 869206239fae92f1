// A Windows file time as the system's file calls take it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace lumbra::platform::windows {

// nullopt for a time the system does not take: it takes times up to 0x7FFFFFFFFFFFFFFF only.
inline std::optional<FILETIME> systemFileTime(uint64_t windowsFileTime) {
    constexpr uint64_t kLatestFileTime = 0x7FFFFFFFFFFFFFFF;
    if (windowsFileTime > kLatestFileTime) return std::nullopt;
    return FILETIME{static_cast<DWORD>(windowsFileTime), static_cast<DWORD>(windowsFileTime >> 32)};
}

}  // namespace lumbra::platform::windows
