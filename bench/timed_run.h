// Running a program to its end under GNU time, for the benchmarks that show what a whole
// process costs: wall and CPU time and its own peak memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/child_process.h"

namespace lumbra::bench {

struct TimedRun {
    int exitCode = -1;
    std::string standardError;
    double seconds = 0;     // wall clock, start to end
    double cpuSeconds = 0;  // user and system time of the program
    uint64_t peakBytes = 0;
};

// GNU time's small process starts the program: the peak that the system reports for a child
// includes whatever its parent had resident when it forked, and a benchmark holds its trees'
// bookkeeping. figures: a scratch file for GNU time's report. nullopt when the program or GNU
// time is not there or cannot be started.
std::optional<TimedRun> runTimed(platform::ChildProcessRequest request, const std::filesystem::path& figures);

}  // namespace lumbra::bench
