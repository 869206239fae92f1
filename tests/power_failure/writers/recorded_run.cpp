/*
 * Wraps a writer's command so that its file calls are traced, runs it, and returns the trace with
 * snapshots of the folder from before and after. A caller first passes the request through
 * withRecorder or withRecorderUnderStrace, then gives the result to runRecorded with the same
 * trace path. A run that cannot start or overruns its time throws, while a nonzero exit code is
 * returned for the caller to judge.
 */
#include "tests/power_failure/writers/recorded_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <stdexcept>

namespace lumbra::power_failure {
namespace {

constexpr int kTimeoutSeconds = 120;

// Under AddressSanitizer the preloaded recorder comes before the sanitizer's runtime, which
// the runtime refuses unless told that this is meant.
std::string sanitizerOptions() {
    const char* given = std::getenv("ASAN_OPTIONS");
    // Appended last so that it overrides a contrary setting in the options already given, which
    // are otherwise kept.
    return std::string(given != nullptr ? given : "") + ":verify_asan_link_order=0";
}

}  // namespace

platform::ChildProcessRequest withRecorder(platform::ChildProcessRequest request, const std::filesystem::path& trace) {
    request.environment.insert(request.environment.end(), {{"LD_PRELOAD", LUMBRA_TEST_CALL_RECORDER},
                                                           {"LUMBRA_CALL_TRACE", trace.string()},
                                                           {"ASAN_OPTIONS", sanitizerOptions()}});
    return request;
}

std::optional<std::filesystem::path> findStrace() {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        // Without a colon, find gives npos and min takes the whole rest. For "/usr/bin:/bin", end
        // is 8 and nine characters go; then end is 4, and only 4 go, which empties the view and
        // ends the loop.
        const size_t end = std::min(folders.find(':'), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, end)) / "strace";
        if (::access(candidate.c_str(), X_OK) == 0) {
            // An executable strace may still be forbidden to trace, so it must first trace a
            // trivial program. The first one found decides: if its trial fails, later folders are
            // not searched.
            const auto trial = platform::runChildProcess({candidate, {"-f", "-o", "/dev/null", "/bin/true"}, {}, {}, kTimeoutSeconds});
            return trial && trial->exitCode == 0 ? std::optional(candidate) : std::nullopt;
        }
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    return std::nullopt;
}

platform::ChildProcessRequest withRecorderUnderStrace(platform::ChildProcessRequest request,
                                                      const std::filesystem::path& strace,
                                                      const std::filesystem::path& trace,
                                                      const std::filesystem::path& log) {
    // strace itself runs without the recorder; -E hands it to the program. File names are
    // printed whole whatever -s says, and -y adds the path of every descriptor.
    std::vector<std::string> arguments{"-f", "-ff", "-qq", "-y", "-s", "0", "-o", log.string(),
                                       "-E", std::string("LD_PRELOAD=") + LUMBRA_TEST_CALL_RECORDER,
                                       "-E", "LUMBRA_CALL_TRACE=" + trace.string(),
                                       // LeakSanitizer cannot work under a tracer.
                                       "-E", "ASAN_OPTIONS=" + sanitizerOptions() + ":detect_leaks=0",
                                       request.program.string()};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    // Only now may the program be overwritten: its old value had to enter the argument list first,
    // ahead of its own arguments.
    request.program = strace;
    request.arguments = std::move(arguments);
    return request;
}

RecordedRun runRecorded(const std::filesystem::path& folder, const platform::ChildProcessRequest& request,
                        const std::filesystem::path& trace) {
    RecordedRun run;
    // If the program recorded nothing, a trace left by an earlier run would otherwise be read as
    // this run's calls.
    std::filesystem::remove(trace);
    run.before = snapshotFolder(folder);
    platform::ChildProcessRequest timed = request;
    // Replaces the request's own limit, which the writer scenarios set to 0.
    timed.timeoutSeconds = kTimeoutSeconds;
    const auto result = platform::runChildProcess(timed);
    if (!result) throw std::runtime_error("cannot start " + request.program.string());
    if (result->timedOut) throw std::runtime_error(request.program.string() + " did not end within its time");
    run.exitCode = result->exitCode;
    run.standardError = result->standardError;
    run.after = snapshotFolder(folder);
    run.calls = std::filesystem::exists(trace) ? readTrace(trace) : std::vector<TraceCall>{};
    return run;
}

}  // namespace lumbra::power_failure
