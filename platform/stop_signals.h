// Letting a writer stop at its next entry, tidily, when the user or the system asks a program
// to end, instead of dying half way with its temporary files left behind.
#pragma once

#include <string>

namespace lumbra::platform {

// While one lives, SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break, and the
// console closing or the session ending) no longer end the program: the first of them is
// noted, and stopSignal() says which it was, for the writer to stop at its next entry. The
// handler does nothing else, so that it is safe whatever the program was doing; a second
// signal changes nothing, so that the tidying up after the first is not cut short. A signal
// that the program was started with ignored (nohup, a shell's background job) stays ignored.
// The handling that was there before comes back when it ends. One at a time in a process.
class StopSignalWatch {
public:
    StopSignalWatch();
    ~StopSignalWatch();

    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;
};

// The number of the first stop signal noted while a watch lived, 0 while there was none. On
// Windows: 2 (SIGINT) for Ctrl+C, 21 (SIGBREAK) for Ctrl+Break, 1 (as the hang-up of a
// terminal) for the console closing, the user logging off or the system shutting down. Safe
// on any thread.
int stopSignal();

// The exit code of a program that a stop signal ended: 128 and its number, as a shell shows
// a program that signal killed.
constexpr int stopExitCode(int signal) { return 128 + signal; }

// How a message names it: "SIGINT", "SIGTERM", "SIGHUP"; on Windows "Ctrl+C", "Ctrl+Break",
// "the console closing".
std::string stopSignalName(int signal);

}  // namespace lumbra::platform
