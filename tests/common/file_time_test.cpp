#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/file_time.h"

namespace lumbra::test {
namespace {

constexpr uint64_t kLastFileTime = std::numeric_limits<uint64_t>::max();

// The Unix time a file gets for a file time, as the Linux platform layer sets it.
struct UnixTime {
    int64_t seconds;
    int64_t nanoseconds;
};

UnixTime unixTimeOf(uint64_t fileTime) {
    return {unixSecondsOfFileTime(fileTime),
            static_cast<int64_t>(fileTime % kFileTimeTicksPerSecond) * 100};
}

TEST(FileTime, EveryFileTimeComesBackFromItsUnixTime) {
    const uint64_t times[] = {
        0,
        1,
        116444736000000000,      // 1970-01-01, the Unix epoch
        133800000001234567,      // 2025, with 100 ns ticks
        0x7FFFFFFFFFFFFFFF,      // the last time a signed 64-bit tick count holds (30828)
        0x8000000000000000,
        kLastFileTime,           // in the year 60056
    };
    for (const uint64_t time : times) {
        const UnixTime unix = unixTimeOf(time);
        EXPECT_EQ(fileTimeOfUnixTime(unix.seconds, unix.nanoseconds), time) << time;
    }
}

TEST(FileTime, UnixTimesWithoutAFileTimeGiveTheNearestOne) {
    EXPECT_EQ(fileTimeOfUnixTime(-kUnixEpochInFileTimeSeconds - 1, 999999999), 0u) << "before 1601";
    EXPECT_EQ(fileTimeOfUnixTime(std::numeric_limits<int64_t>::min(), 0), 0u);
    const UnixTime last = unixTimeOf(kLastFileTime);
    EXPECT_EQ(fileTimeOfUnixTime(last.seconds, 999999999), kLastFileTime) << "past the last tick";
    EXPECT_EQ(fileTimeOfUnixTime(last.seconds + 1, 0), kLastFileTime);
    EXPECT_EQ(fileTimeOfUnixTime(std::numeric_limits<int64_t>::max(), 0), kLastFileTime);
}

}  // namespace
}  // namespace lumbra::test
