// Running another program to its end, for the end-to-end tests and the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumbra::platform {

struct ChildProcessRequest {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // after the program's name
    std::filesystem::path workingDirectory;  // empty: the caller's
    // Variables set (or replaced) on top of the caller's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // Standard input is always empty (not a terminal); output and error are captured.
    // A program still running after this many seconds is ended (0: wait however long it
    // takes), so that one waiting for an answer no one gives fails instead of hanging.
    int timeoutSeconds = 0;
};

struct ChildProcessResult {
    int exitCode = -1;  // -1 when the program did not end normally (killed by a signal)
    bool timedOut = false;  // ended by the caller's time limit
    std::string standardOutput;
    std::string standardError;
    double seconds = 0;               // wall-clock time from start to end
    // Largest resident set of the child. On Linux it includes what the caller had resident
    // when it started the child (the system counts the forked copy); start measured programs
    // through a small launcher such as GNU time for their own figure.
    uint64_t peakMemoryBytes = 0;
};

// nullopt when the program cannot be started.
std::optional<ChildProcessResult> runChildProcess(const ChildProcessRequest& request);

}  // namespace lumbra::platform
