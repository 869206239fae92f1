// Running a writer with the call recorder preloaded, and reading its folder before and after.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/power_failure/model/folder_snapshot.h"
#include "tests/power_failure/model/trace.h"

namespace lumbra::power_failure {

struct RecordedRun {
    int exitCode = -1;
    std::string standardError;
    std::vector<TraceCall> calls;
    FolderSnapshot before;
    FolderSnapshot after;
};

// The request with the recorder preloaded into the program, its records going to trace.
platform::ChildProcessRequest withRecorder(platform::ChildProcessRequest request, const std::filesystem::path& trace);

// strace, where the PATH has it and the system lets it trace a program.
std::optional<std::filesystem::path> findStrace();

// The same, the program run under strace as well, which logs the system calls of every thread
// to log.<thread id>: what the recorder saw next to what the kernel was asked.
platform::ChildProcessRequest withRecorderUnderStrace(platform::ChildProcessRequest request,
                                                      const std::filesystem::path& strace,
                                                      const std::filesystem::path& trace,
                                                      const std::filesystem::path& log);

// Runs the request (made by one of the above with the same trace) and reads the folder before
// and after it.
RecordedRun runRecorded(const std::filesystem::path& folder, const platform::ChildProcessRequest& request,
                        const std::filesystem::path& trace);

}  // namespace lumbra::power_failure
