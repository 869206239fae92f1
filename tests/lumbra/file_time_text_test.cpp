/*
 * Checks that formatLocalTime() turns a count of 100 ns ticks since 1601 into ISO 8601 text for
 * the local time zone, from zero up to the largest 64-bit value.
 */
#include <gtest/gtest.h>

#include <string>

#include "lumbra/file_time_text.h"
#include "tests/lumbra/time_zone.h"

namespace lumbra::cli {
namespace {

using test::TimeZone;

TEST(FileTimeTextTest, ShowsLocalTimeInIso8601) {
    constexpr uint64_t k2007 = 128166372000000000;  // 2007-02-22 17:00:00 UTC
    {
        TimeZone utc("UTC0");
        EXPECT_EQ(formatLocalTime(k2007), "2007-02-22T17:00:00");
        // A second has 10,000,000 ticks, so this is one tick short of 17:00:01.
        EXPECT_EQ(formatLocalTime(k2007 + 9'999'999), "2007-02-22T17:00:00") << "ticks are cut";
        EXPECT_EQ(formatLocalTime(0), "1601-01-01T00:00:00");
    }
    // POSIX zone strings count westward: JST-9 is nine hours ahead of UTC, which moves 17:00 to
    // 02:00 the next day.
    TimeZone tokyo("JST-9");
    EXPECT_EQ(formatLocalTime(k2007), "2007-02-23T02:00:00");
}

TEST(FileTimeTextTest, TheLargestTimesDoNotBreakIt) {
    TimeZone utc("UTC0");
    EXPECT_FALSE(formatLocalTime(UINT64_MAX).empty());
    EXPECT_EQ(formatLocalTime(UINT64_MAX).substr(0, 6), "60056-");
}

}  // namespace
}  // namespace lumbra::cli
