// The exit codes of every lumbra command.
#pragma once

#include "platform/stop_signals.h"

namespace lumbra::cli {

enum ExitCode : int {
    kExitSound = 0,   // everything asked for was done and every archive is sound
    kExitFaults = 1,  // faults were found (or, for `plugins`, nothing could be loaded)
    kExitError = 2,   // a usage error or an input/output error
};

// A command that a stop signal ended at its next entry (see platform::StopSignalWatch): 128 and
// the signal's number, as a shell shows a program that signal killed. Worse than every other.
constexpr ExitCode stoppedBySignal(int signal) { return static_cast<ExitCode>(platform::stopExitCode(signal)); }

// The worse of two outcomes.
constexpr ExitCode worse(ExitCode a, ExitCode b) { return a > b ? a : b; }

}  // namespace lumbra::cli
