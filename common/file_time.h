// Windows file times (100 ns ticks since 1601-01-01 UTC), the form archives store, and their
// relation to Unix time.
#pragma once

#include <cstdint>

namespace lumbra {

inline constexpr int64_t kFileTimeTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
inline constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600;

constexpr int64_t unixSecondsOfFileTime(uint64_t fileTime) {
    return static_cast<int64_t>(fileTime / kFileTimeTicksPerSecond) - kUnixEpochInFileTimeSeconds;
}

// Ticks of a Unix time; negative for a time before 1601.
constexpr int64_t fileTimeOfUnixTime(int64_t seconds, int64_t nanoseconds) {
    return (seconds + kUnixEpochInFileTimeSeconds) * kFileTimeTicksPerSecond + nanoseconds / 100;
}

}  // namespace lumbra
