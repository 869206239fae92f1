#include <signal.h>

#include <array>
#include <cstring>

#include "platform/stop_signal_flag.h"
#include "platform/stop_signals.h"

namespace lumbra::platform {
namespace {

constexpr NamedStopSignal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
std::array<struct sigaction, std::size(kStopSignals)> previousActions;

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
    for (const NamedStopSignal& signal : kStopSignals) sigaddset(&action.sa_mask, signal.number);
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i].number, nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) ::sigaction(kStopSignals[i].number, &action, nullptr);
    }
}

StopSignalWatch::~StopSignalWatch() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i].number, &previousActions[i], nullptr);
    }
}

std::span<const NamedStopSignal> watchedStopSignals() { return kStopSignals; }

}  // namespace lumbra::platform
