// The part of the stop signals that every system shares; the handlers live in linux/ and
// windows/.
#include "platform/stop_signals.h"

#include "platform/stop_signal_flag.h"

namespace lumbra::platform {

std::atomic<int>& stopSignalFlag() {
    static std::atomic<int> flag{0};
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use a lock-free atomic");
    return flag;
}

int stopSignal() { return stopSignalFlag().load(); }

std::string stopSignalName(int signal) {
    for (const NamedStopSignal& watched : watchedStopSignals()) {
        if (watched.number == signal) return watched.name;
    }
    return "signal " + std::to_string(signal);
}

}  // namespace lumbra::platform
