/*
 * Wraps the requested command in GNU time, runs it as a child process, and merges that child's
 * result with the figures read back from the scratch file.
 */
#include "bench/timed_run.h"

#include <fstream>
#include <utility>
#include <vector>

#include "bench/program_on_path.h"

namespace lumbra::bench {

namespace fs = std::filesystem;

std::optional<TimedRun> runTimed(platform::ChildProcessRequest request, const fs::path& figures) {
    const fs::path time = onPath("time").empty() ? fs::path("/usr/bin/time") : onPath("time");
    if (request.program.empty() || !fs::exists(request.program) || !fs::exists(time)) return std::nullopt;
    // Takes the program's path before request.program is overwritten below; %M reports peak memory
    // in KiB.
    std::vector<std::string> arguments{"-f", "%U %S %M", "-o", figures.string(), request.program.string()};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    request.program = time;
    request.arguments = std::move(arguments);
    const auto result = platform::runChildProcess(request);
    if (!result) return std::nullopt;
    TimedRun run{result->exitCode, result->standardError, result->seconds, 0, 0};
    double user = 0, system = 0;
    unsigned long long peakKiB = 0;
    // "1.50 0.25 2048" gives 1.75 CPU seconds and 2097152 bytes; text that doesn't parse leaves
    // zeros.
    std::ifstream(figures) >> user >> system >> peakKiB;
    fs::remove(figures);
    run.cpuSeconds = user + system;
    run.peakBytes = peakKiB * 1024;
    return run;
}

}  // namespace lumbra::bench
