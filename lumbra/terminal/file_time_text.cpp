#include "lumbra/terminal/file_time_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "common/file_time.h"

namespace lumbra::cli {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back
// (H. Hinnant's algorithms, valid for every date that a file time can reach).
constexpr int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year;
    int64_t month;
    int64_t day;
};

constexpr CivilDate civilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t secondsOf(const std::tm& time) {
    return daysFromCivil(int64_t{time.tm_year} + 1900, int64_t{time.tm_mon} + 1, time.tm_mday) * kSecondsPerDay +
           time.tm_hour * 3600 + time.tm_min * 60 + time.tm_sec;
}

std::optional<int64_t> offsetAt(std::time_t time) {
    const std::tm* local = std::localtime(&time);
    if (local == nullptr) return std::nullopt;
    const int64_t localSeconds = secondsOf(*local);
    const std::tm* utc = std::gmtime(&time);
    if (utc == nullptr) return std::nullopt;
    return localSeconds - secondsOf(*utc);
}

// How far local time is ahead of UTC at a moment, by the C runtime's own rules. The Windows
// runtime knows no moment before 1970 or after the year 3000; there the offset of the nearest
// moment it knows stands in.
std::optional<int64_t> localOffsetSeconds(int64_t unixSeconds) {
    constexpr int64_t kEarliest = 0;
    constexpr int64_t kLatest = 32535129599;  // 3000-12-30T23:59:59 UTC
    if (const auto offset = offsetAt(static_cast<std::time_t>(unixSeconds))) return offset;
    return offsetAt(static_cast<std::time_t>(std::clamp(unixSeconds, kEarliest, kLatest)));
}

}  // namespace

std::string formatLocalTime(uint64_t windowsFileTime) {
    const int64_t unixSeconds = unixSecondsOfFileTime(windowsFileTime);
    const auto offset = localOffsetSeconds(unixSeconds);
    if (!offset) return "-";
    const int64_t local = unixSeconds + *offset;
    const int64_t days = (local >= 0 ? local : local - (kSecondsPerDay - 1)) / kSecondsPerDay;
    const int64_t secondOfDay = local - days * kSecondsPerDay;
    const CivilDate date = civilFromDays(days);
    char text[128];  // room for six 64-bit numbers, which no file time needs
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld",
                  static_cast<long long>(date.year), static_cast<long long>(date.month),
                  static_cast<long long>(date.day), static_cast<long long>(secondOfDay / 3600),
                  static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    return text;
}

}  // namespace lumbra::cli
