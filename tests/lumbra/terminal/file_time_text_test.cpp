#include <gtest/gtest.h>

#include <string>

#include "lumbra/terminal/file_time_text.h"
#include "tests/lumbra/time_zone.h"

namespace lumbra::cli {
namespace {

using test::TimeZone;

TEST(FileTimeTextTest, ShowsLocalTimeInIso8601) {
    constexpr uint64_t k2007 = 128166372000000000;  // 2007-02-22 17:00:00 UTC
    {
        TimeZone utc("UTC0");
        EXPECT_EQ(formatLocalTime(k2007), "2007-02-22T17:00:00");
        EXPECT_EQ(formatLocalTime(k2007 + 9'999'999), "2007-02-22T17:00:00") << "ticks are cut";
        EXPECT_EQ(formatLocalTime(0), "1601-01-01T00:00:00");
    }
    TimeZone tokyo("JST-9");
    EXPECT_EQ(formatLocalTime(k2007), "2007-02-23T02:00:00");
    // Before 1970, where the Windows C runtime has no local time of its own.
    EXPECT_EQ(formatLocalTime(0), "1601-01-01T09:00:00");
}

TEST(FileTimeTextTest, CountsLeapDaysAcrossCenturies) {
    TimeZone utc("UTC0");
    constexpr uint64_t kTicksPerDay = 86400ull * 10'000'000;
    // 1601 is the first year of a 400-year cycle: 1700, 1800 and 1900 are no leap years, 2000 is.
    EXPECT_EQ(formatLocalTime(146097 * kTicksPerDay), "2001-01-01T00:00:00");
    EXPECT_EQ(formatLocalTime(145731 * kTicksPerDay), "2000-01-01T00:00:00");
    EXPECT_EQ(formatLocalTime((145731 + 59) * kTicksPerDay), "2000-02-29T00:00:00");
    EXPECT_EQ(formatLocalTime(109207 * kTicksPerDay - 1), "1899-12-31T23:59:59");
}

TEST(FileTimeTextTest, TheLargestTimesDoNotBreakIt) {
    TimeZone utc("UTC0");
    EXPECT_FALSE(formatLocalTime(UINT64_MAX).empty());
    EXPECT_EQ(formatLocalTime(UINT64_MAX).substr(0, 6), "60056-");
}

}  // namespace
}  // namespace lumbra::cli
