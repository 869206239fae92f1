// Checking one recorded run: the trace replayed on the model, every crash point (or a seeded
// sample of them) and the states a power failure may leave there, each against the promise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/power_failure/model/folder_snapshot.h"
#include "tests/power_failure/model/promises.h"
#include "tests/power_failure/model/trace.h"

namespace lumbra::power_failure {

struct CheckLimits {
    uint64_t statesPerPoint = 1024;  // past this many, a crash point's states are sampled
    uint64_t crashPoints = 0;        // 0: every one; else at most this many, the last among them
    uint64_t seed = 1;
    size_t violationsKept = 5;       // described in the report; all are counted
};

struct CheckReport {
    uint64_t callsRecorded = 0;
    uint64_t callsOnFolder = 0;
    uint64_t crashPoints = 0;         // the start, and after each call that changed the folder
    uint64_t crashPointsChecked = 0;
    uint64_t pointsSampled = 0;       // checked points whose states were too many to take all
    uint64_t statesChecked = 0;
    uint64_t violations = 0;          // states that break the promise
    std::vector<std::string> violationExamples;
    // Whether every state checked at the last crash point is the folder the run left.
    bool lastPointDurable = true;
};

// before: the folder as read before the run; runSucceeded: the run ended with 0.
CheckReport checkRun(const std::vector<TraceCall>& calls, const FolderSnapshot& before, const Promise& promise,
                     bool runSucceeded, const CheckLimits& limits);

// What the folder read after the run holds that the calls do not explain, one line each: a
// call the recorder missed, or one the model follows wrongly. Empty when they agree.
std::vector<std::string> unexplained(const std::vector<TraceCall>& calls, const FolderSnapshot& before,
                                     const FolderSnapshot& after);

}  // namespace lumbra::power_failure
