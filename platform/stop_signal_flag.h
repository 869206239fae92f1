// What the stop-signal handlers of linux/ and windows/ share with stop_signals.cpp: the one
// cell they write, lock-free so that a handler may touch it, and the signals they take.
#pragma once

#include <atomic>
#include <span>

namespace lumbra::platform {

std::atomic<int>& stopSignalFlag();

// A signal that StopSignalWatch takes, and how a message names it.
struct NamedStopSignal {
    int number;
    const char* name;
};
// This system's, defined beside its handler.
std::span<const NamedStopSignal> watchedStopSignals();

// What a handler does: keeps the first signal, ignores those after it.
inline void noteFirstStopSignal(int signal) {
    int none = 0;
    stopSignalFlag().compare_exchange_strong(none, signal);
}

}  // namespace lumbra::platform
