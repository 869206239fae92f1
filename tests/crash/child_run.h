// Starting a writer and ending it by a signal after a delay, timed from its start.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumbra::crash {

struct Command {
    std::vector<std::string> arguments;  // the program first
};

struct ChildEnd {
    bool signalled = false;  // ended by a signal (the one sent), not by itself
    int exitCode = -1;       // when it ended by itself
    std::chrono::microseconds ranFor{0};
    std::string standardError;
};

// Runs the command to its end; standard output is dropped, standard error kept.
ChildEnd runToEnd(const Command& command);

// A signal sent after a delay from the start. A later one follows after `then`, when given
// (a second signal while the first is handled).
struct Signalling {
    int signal = SIGKILL;
    std::chrono::microseconds after{0};
    std::optional<int> thenSignal;
    std::chrono::microseconds then{0};
};

// Runs the command and sends the signals, unless it has ended by then; waits for its end.
ChildEnd runAndSignal(const Command& command, const Signalling& signalling);

}  // namespace lumbra::crash
