// How many file calls of each kind a run made on a folder, counted from the recorder's trace
// and from strace's log of the same run, so that the two can be compared: a call the kernel
// was asked for and the recorder never saw is one the model would miss.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/power_failure/model/trace.h"

namespace lumbra::power_failure {

// By kind of call ("open", "write", "rename", ...): the successful calls on a path or a
// descriptor under folder (sync, which names none, always).
using CallCensus = std::map<std::string, uint64_t>;

CallCensus censusOfTrace(const std::vector<TraceCall>& calls, const std::string& folder);

// log: the prefix strace -ff -y was given; every log.<thread id> file is read.
CallCensus censusOfStraceLog(const std::filesystem::path& log, const std::string& folder);

}  // namespace lumbra::power_failure
