// Sets the process's time zone for one test and puts the previous one back. The zones are
// written the way both the POSIX and the Windows C runtime read TZ ("UTC0", "JST-9").
#pragma once

#include <ctime>
#include <optional>

#include "tests/support/environment_variable.h"

namespace lumbra::test {

class TimeZone {
public:
    explicit TimeZone(const char* zone) : variable_(std::in_place, "TZ", zone) { resetTimeZone(); }
    ~TimeZone() {
        variable_.reset();
        resetTimeZone();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    static void resetTimeZone() {
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }

    std::optional<ScopedEnvironmentVariable> variable_;
};

}  // namespace lumbra::test
