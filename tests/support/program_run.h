// A built program run by a test to its end: what it printed, in the form the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/child_process.h"
#include "tests/support/program_output.h"

namespace lumbra::test {

// The request's time limit is what keeps a program that waits for an answer (a message box
// on Windows, a console prompt) from hanging the suite; reaching it fails the test.
inline platform::ChildProcessResult runProgram(const platform::ChildProcessRequest& request) {
    auto result = platform::runChildProcess(request);
    if (!result) throw std::runtime_error("cannot start " + request.program.string());
    EXPECT_FALSE(result->timedOut) << request.program.string() << " did not end within "
                                   << request.timeoutSeconds << " s";
    dropCarriageReturnsOfLineEnds(*result);
    return *result;
}

}  // namespace lumbra::test
