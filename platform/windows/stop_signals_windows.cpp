#include <windows.h>

#include <csignal>

#include "platform/stop_signal_flag.h"
#include "platform/stop_signals.h"

namespace lumbra::platform {
namespace {

// The numbers a POSIX shell would show: Ctrl+C is SIGINT, Ctrl+Break the C runtime's
// SIGBREAK, and a console that goes away is a terminal that hung up.
constexpr int kInterrupt = SIGINT;
constexpr int kBreak = SIGBREAK;
constexpr int kHangUp = 1;
constexpr NamedStopSignal kStopSignals[] = {
    {kInterrupt, "Ctrl+C"}, {kBreak, "Ctrl+Break"}, {kHangUp, "the console closing"}};

// Runs on a thread of its own that the system starts. For Ctrl+C and Ctrl+Break the program
// goes on and stops at its next entry. A closing console or an ending session ends the process
// as soon as the handler returns, so it never returns: the program's own end, once it has
// tidied up, ends this thread too (the system allows it a few seconds).
BOOL WINAPI noteEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            noteFirstStopSignal(kInterrupt);
            return TRUE;
        case CTRL_BREAK_EVENT:
            noteFirstStopSignal(kBreak);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            noteFirstStopSignal(kHangUp);
            Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

StopSignalWatch::StopSignalWatch() {
    stopSignalFlag().store(0);
    SetConsoleCtrlHandler(noteEvent, TRUE);
}

StopSignalWatch::~StopSignalWatch() { SetConsoleCtrlHandler(noteEvent, FALSE); }

std::span<const NamedStopSignal> watchedStopSignals() { return kStopSignals; }

}  // namespace lumbra::platform
