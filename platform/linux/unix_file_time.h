// The times argument of utimensat and futimens that sets a Windows file time as the
// modification time and leaves the access time as it is.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>

#include "common/file_time.h"

namespace lumbra::platform {

inline std::array<struct timespec, 2> modificationTimeOnly(uint64_t windowsFileTime) {
    std::array<struct timespec, 2> times{};
    times[0].tv_nsec = UTIME_OMIT;
    // Every file time fits: its seconds since 1601 stay far below 2^63.
    times[1].tv_sec = static_cast<time_t>(unixSecondsOfFileTime(windowsFileTime));
    times[1].tv_nsec = static_cast<long>(windowsFileTime % kFileTimeTicksPerSecond) * 100;
    return times;
}

}  // namespace lumbra::platform
