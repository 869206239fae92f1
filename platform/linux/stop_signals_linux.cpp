#include <signal.h>

#include <array>
#include <cstring>

#include "platform/stop_signal_flag.h"
#include "platform/stop_signals.h"

namespace lumbra::platform {
namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kStopSignals.size()> previousActions;

// Only the flag: anything more (a message, a removal) could meet the program half way through
// the same call and is left to the writer, which polls the flag between entries.
void noteSignal(int signal) { noteFirstStopSignal(signal); }

}  // namespace

// SA_RESTART, so that a read or a write the signal meets goes on instead of failing with
// EINTR in code that never expects it. A signal the program was started with ignored stays
// ignored: nohup ignores SIGHUP, and a shell SIGINT for a program it runs in the background.
StopSignalWatch::StopSignalWatch() {
    stopSignalFlag().store(0);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    // Blocked while one is handled: two that arrive together would otherwise run the later
    // handler first, and the second signal would be taken for the first.
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        ::sigaction(kStopSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) ::sigaction(kStopSignals[i], &action, nullptr);
    }
}

StopSignalWatch::~StopSignalWatch() {
    for (size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
}

std::string stopSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace lumbra::platform
