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

// Ticks of a Unix time (nanoseconds below a second). Counted unsigned, as file times are: a
// signed count ends in the year 30828, while every file time up to the last one (in 60056) can
// be set on a file and must read back as it was. A time before 1601 gives 0 and one after the
// last file time that one, the nearest times that have a file-time form.
constexpr uint64_t fileTimeOfUnixTime(int64_t seconds, int64_t nanoseconds) {
    constexpr uint64_t kLast = UINT64_MAX;
    constexpr int64_t kLastSecond =
        static_cast<int64_t>(kLast / kFileTimeTicksPerSecond) - kUnixEpochInFileTimeSeconds;
    if (seconds < -kUnixEpochInFileTimeSeconds) return 0;
    if (seconds > kLastSecond) return kLast;
    const uint64_t whole = static_cast<uint64_t>(seconds + kUnixEpochInFileTimeSeconds) * kFileTimeTicksPerSecond;
    const auto ticks = static_cast<uint64_t>(nanoseconds / 100);
    return ticks > kLast - whole ? kLast : whole + ticks;
}

}  // namespace lumbra
