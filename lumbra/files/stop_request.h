// How a writer learns that it is to stop at its next entry.
#pragma once

#include <functional>

#include "platform/stop_signals.h"

namespace lumbra::cli {

// The number of the stop signal that arrived, 0 while none has. Called between entries on the
// writer's own thread; tests stand in for the signals with a function of their own.
using StopRequest = std::function<int()>;

inline int systemStopSignal() { return platform::stopSignal(); }

}  // namespace lumbra::cli
