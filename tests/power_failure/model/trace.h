// A recorded trace as the checker reads it: the calls of one run in the order of their numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/power_failure/trace_record.h"

namespace lumbra::power_failure {

// A trace that cannot be read, or a call in it whose effect the model cannot follow.
class TraceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TraceCall {
    CallKind kind = CallKind::close;
    std::string function;
    uint64_t sequence = 0;
    uint64_t startSequence = 0;  // below sequence for a sync only
    int64_t result = 0;
    int error = 0;
    int fd = -1;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t fileMode = 0;
    uint32_t processId = 0;
    int64_t offset = 0;
    int64_t flags = 0;
    int64_t value = 0;
    std::string path;
    std::string path2;
    std::vector<std::byte> data;

    bool succeeded() const { return result >= 0; }
};

// Every record of the file, sorted by number.
std::vector<TraceCall> readTrace(const std::filesystem::path& file);

// The call in one line, for messages: number, function, paths, result.
std::string describeCall(const TraceCall& call);

}  // namespace lumbra::power_failure
