// The one cell the stop-signal handlers write: lock-free, so that a handler may touch it.
#pragma once

#include <atomic>

namespace lumbra::platform {

std::atomic<int>& stopSignalFlag();

// What a handler does: keeps the first signal, ignores those after it.
inline void noteFirstStopSignal(int signal) {
    int none = 0;
    stopSignalFlag().compare_exchange_strong(none, signal);
}

}  // namespace lumbra::platform
