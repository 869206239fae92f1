/*
 * Starts a command with posix_spawn, gathers its standard error through a pipe until the pipe
 * closes, then reaps it and reports how it ended. Each start must be followed by one finish, which
 * closes the pipe and frees the pid. Signals are sent between the two, at moments counted from the
 * start, while the child is still unreaped and its pid cannot belong to another process.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/crash/child_run.h"

extern char** environ;

namespace lumbra::crash {
namespace {

using Clock = std::chrono::steady_clock;

// A child not yet reaped, with the read end of its standard error; finish releases both.
struct Started {
    pid_t pid;
    int errorPipe;
    Clock::time_point at;
};

Started start(const Command& command) {
    int pipeEnds[2];
    // Close-on-exec keeps the pipe out of children that other threads start meanwhile. One holding
    // the write end would keep finish reading until it ended too.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // A signal ignored here (as a shell's background job ignores SIGINT) would stay ignored by
    // the writer, which keeps what it is started with.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, signal);
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    // Without this flag the set of default signals is ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Taken before the spawn, so delays and ranFor include the time starting takes.
    const Clock::time_point at = Clock::now();
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The write end is closed here by now; left open, it would keep read from ever reporting the
    // end.
    if (error != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + command.arguments.front());
    }
    return {pid, pipeEnds[0], at};
}

// Sleeps until the moment, however often a signal wakes the sleep.
void sleepUntil(Clock::time_point moment) {
    const auto left = moment - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec pause{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
    // An interrupted nanosleep stores the time left in pause, so the next call sleeps only the
    // rest.
    while (::nanosleep(&pause, &pause) != 0) {
    }
}

// Whether the child has ended (without reaping it), so that no signal goes to a reused pid.
bool ended(pid_t pid) {
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 for a running child, but then si_pid is 0.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

ChildEnd finish(const Started& started) {
    ChildEnd end;
    char buffer[4096];
    for (ssize_t got; (got = ::read(started.errorPipe, buffer, sizeof buffer)) != 0;) {
        if (got > 0) end.standardError.append(buffer, static_cast<size_t>(got));
    }
    ::close(started.errorPipe);
    int status = 0;
    while (::waitpid(started.pid, &status, 0) < 0) {
    }
    end.ranFor = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started.at);
    end.signalled = WIFSIGNALED(status);
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

}  // namespace

ChildEnd runToEnd(const Command& command) { return finish(start(command)); }

ChildEnd runAndSignal(const Command& command, const Signalling& signalling) {
    const Started started = start(command);
    sleepUntil(started.at + signalling.after);
    if (!ended(started.pid)) ::kill(started.pid, signalling.signal);
    if (signalling.thenSignal) {
        // Counted from the planned first signal: 5000 us and then 200 us means 5200 us after the
        // start.
        sleepUntil(started.at + signalling.after + signalling.then);
        if (!ended(started.pid)) ::kill(started.pid, *signalling.thenSignal);
    }
    return finish(started);
}

}  // namespace lumbra::crash
