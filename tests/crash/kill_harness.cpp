// Kills every writer at many points of its run and checks what it promises of what it leaves:
// an archive writer the old archive or the complete new one (identical to an uninterrupted
// run's) and at most its documented temporary beside it; a folder writer complete files under
// their names, equal to an uninterrupted run's, and otherwise only its staging folder, which
// the same command run again (with -f) removes while it succeeds. With --signals it sends
// SIGINT, SIGTERM and SIGHUP (and a second signal right after the first) mid-run instead: the
// writer must end with 128 and the signal's number, say how far it got, and leave nothing but
// complete files.
//
// The points are drawn from a seed and the measured length of an uninterrupted run, so that a
// failing point is named with everything needed to run it again.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/crash/writers.h"

namespace lumbra::crash {
namespace {

using std::chrono::microseconds;

const char* const kUsage =
    "Usage: kill_harness [--points N] [--seed S] [--writer NAME] [--point K [--delay-us D]]\n"
    "                    [--signals] [--jobs J] [--entries E] [--bin DIR] [--work DIR]\n"
    "  --points N     kill points per writer, 1 to 100000 (default 10)\n"
    "  --seed S       the seed the points are drawn from (default 1)\n"
    "  --writer NAME  only this writer: brimforge, extract, extract-no-sync, unpack,\n"
    "                 unpack-no-sync, add, replace, delete, rename\n"
    "  --point K      only point K (from 0) of the writer; --delay-us D kills it after D us\n"
    "                 instead of the delay drawn for it\n"
    "  --signals      the signal tests instead of the kill points\n"
    "  --jobs J       points run at once, 1 to 64 (default 1)\n"
    "  --entries E    entries of the fixture archive, 300 to 100000 (default 2000)\n"
    "  --bin DIR      the built programs (default: the build tree's bin/)\n"
    "  --work DIR     where the runs write (default: a new folder in the current one)\n";

struct Options {
    uint64_t points = 10;
    uint64_t seed = 1;
    std::string writer;
    std::optional<uint64_t> point;
    std::optional<uint64_t> delayMicroseconds;
    bool signals = false;
    uint64_t jobs = 1;
    uint64_t entries = 2000;
    fs::path bin = LUMBRA_TEST_BIN_DIR;
    fs::path work;
};

[[noreturn]] void usage(const std::string& why) {
    std::cerr << "kill_harness: " << why << '\n' << kUsage;
    std::exit(2);
}

uint64_t number(const char* text, uint64_t low, uint64_t high, const char* what) {
    uint64_t value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end || value < low || value > high) {
        usage(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (option == "--signals") {
            options.signals = true;
            continue;
        }
        if (i + 1 == argc) usage(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--points") {
            options.points = number(value, 1, 100000, "--points");
        } else if (option == "--seed") {
            options.seed = number(value, 0, UINT64_MAX, "--seed");
        } else if (option == "--writer") {
            options.writer = value;
        } else if (option == "--point") {
            options.point = number(value, 0, 100000, "--point");
        } else if (option == "--delay-us") {
            options.delayMicroseconds = number(value, 0, 600'000'000, "--delay-us");
        } else if (option == "--jobs") {
            options.jobs = number(value, 1, 64, "--jobs");
        } else if (option == "--entries") {
            options.entries = number(value, 300, 100000, "--entries");
        } else if (option == "--bin") {
            options.bin = value;
        } else if (option == "--work") {
            options.work = value;
        } else {
            usage("unknown option " + option);
        }
    }
    if (options.delayMicroseconds && !options.point) usage("--delay-us goes with --point");
    if (options.point && options.writer.empty()) usage("--point goes with --writer");
    return options;
}

// The delay of point k of a writer: a fraction of an uninterrupted run drawn from the seed.
microseconds delayOf(uint64_t seed, size_t writerIndex, uint64_t point, microseconds runTime) {
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                           static_cast<uint32_t>(writerIndex), static_cast<uint32_t>(point)};
    std::mt19937_64 random(sequence);
    const double fraction = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    return microseconds(static_cast<int64_t>(fraction * static_cast<double>(runTime.count())));
}

// The writer's uninterrupted run: its reference, and the median of three runs' times.
microseconds measure(Writer& writer, const Fixture& fixture, const fs::path& folder) {
    std::vector<microseconds> times;
    for (int run = 0; run < 3; ++run) {
        const ChildEnd end = runToEnd(writer.prepare(fixture, folder));
        if (end.signalled || end.exitCode != 0) {
            throw std::runtime_error(writer.name() + " failed without a kill: exit code " + std::to_string(end.exitCode) +
                                     ": " + end.standardError);
        }
        if (run == 0) writer.recordReference(folder);
        times.push_back(end.ranFor);
    }
    std::ranges::sort(times);
    return times[1];
}

struct Tally {
    uint64_t points = 0;
    uint64_t killed = 0;    // ended by the kill, mid-run
    uint64_t finished = 0;  // ended before the kill came
    uint64_t violations = 0;
    double seconds = 0;
    std::map<std::string, uint64_t> left;  // what the kills left, by kind, and how often
};

std::mutex printing;

void report(const Options& options, const Writer& writer, uint64_t point, microseconds delay, microseconds runTime,
            const std::vector<std::string>& violations) {
    const std::lock_guard lock(printing);
    for (const std::string& violation : violations) {
        std::cout << "kill_harness: " << writer.name() << " point " << point << " (seed " << options.seed << ", SIGKILL after "
                  << delay.count() << " us of a " << runTime.count() << " us run): " << violation << '\n';
    }
    std::cout << "  run it again: kill_harness --writer " << writer.name() << " --seed " << options.seed << " --point "
              << point << " --delay-us " << delay.count() << '\n';
}

Tally killPoints(const Options& options, const Fixture& fixture, const Writer& writer, size_t writerIndex,
                 microseconds runTime, const fs::path& folder) {
    const uint64_t first = options.point.value_or(0);
    const uint64_t end = options.point ? first + 1 : options.points;
    std::atomic<uint64_t> next{first};
    Tally tally;
    std::mutex tallying;
    const auto work = [&](uint64_t job) {
        const fs::path point = folder / ("job-" + std::to_string(job));
        for (uint64_t k; (k = next.fetch_add(1)) < end;) {
            const microseconds delay = options.delayMicroseconds ? microseconds(*options.delayMicroseconds)
                                                                 : delayOf(options.seed, writerIndex, k, runTime);
            const ChildEnd ended = runAndSignal(writer.prepare(fixture, point), {SIGKILL, delay, std::nullopt, {}});
            const Writer::Verdict verdict = writer.check(fixture, point);
            if (!verdict.violations.empty()) report(options, writer, k, delay, runTime, verdict.violations);
            const std::lock_guard lock(tallying);
            ++tally.points;
            ++(ended.signalled ? tally.killed : tally.finished);
            tally.violations += verdict.violations.empty() ? 0 : 1;
            ++tally.left[verdict.left];
        }
    };
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> jobs;
    for (uint64_t job = 1; job < options.jobs; ++job) jobs.emplace_back(work, job);
    work(0);
    for (auto& job : jobs) job.join();
    tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return tally;
}

// How the writers' lines name the signals, written out here rather than asked of the code
// under test.
std::string signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "SIGHUP";
    }
}

std::string stoppedLine(int signal) { return "stopped by " + signalName(signal) + " after "; }

// The signal a stopped writer says it was stopped by. Of two sent 200 us apart either may be
// the one taken: the kernel may hand them to two of the writer's threads, and the later one's
// handler may run first. What matters is that the writer names the one it took and leaves no
// more behind than for one signal.
std::optional<int> stopSignalOf(int exitCode, int first, std::optional<int> second) {
    if (exitCode == 128 + first) return first;
    if (second && exitCode == 128 + *second) return second;
    return std::nullopt;
}

// Sends the signal (and maybe a second one) mid-run, looking for a delay at which the writer
// is writing: a signal before the writer watches for it ends the program at once (nothing was
// written yet), one after its last entry lets it finish.
uint64_t signalTests(const Fixture& fixture, const Writer& writer, microseconds runTime, const fs::path& point) {
    struct Case {
        int signal;
        std::optional<int> second;
    };
    const Case cases[] = {{SIGINT, {}}, {SIGTERM, {}}, {SIGHUP, {}}, {SIGINT, SIGTERM}};
    uint64_t failures = 0;
    for (const Case& c : cases) {
        const std::string what = writer.name() + " with " + signalName(c.signal) + (c.second ? " and " + signalName(*c.second) : "");
        // Halving the interval finds the writing part of a steady run; on a busy machine
        // whose runs vary, random delays go on looking where halving lost it.
        double low = 0.0, high = 1.0;
        std::mt19937 random(static_cast<uint32_t>(c.signal));
        bool stopped = false;
        std::vector<std::string> violations;
        for (int attempt = 0; attempt < 40 && !stopped; ++attempt) {
            const double fraction = attempt < 8 ? (low + high) / 2 : std::uniform_real_distribution<double>(0.0, 1.0)(random);
            const auto delay = microseconds(static_cast<int64_t>(fraction * static_cast<double>(runTime.count())));
            Signalling signalling{c.signal, delay, c.second, microseconds(200)};
            const ChildEnd end = runAndSignal(writer.prepare(fixture, point), signalling);
            if (end.signalled) {
                low = fraction;  // before the writer watched for it
            } else if (end.exitCode == 0) {
                high = fraction;  // after its last entry
            } else if (const std::optional<int> taken = stopSignalOf(end.exitCode, c.signal, c.second)) {
                stopped = true;
                if (end.standardError.find(stoppedLine(*taken)) == std::string::npos) {
                    violations.push_back("no line says how far it got: " + end.standardError);
                }
                for (std::string& violation : writer.checkStopped(fixture, point)) violations.push_back(std::move(violation));
            } else {
                stopped = true;
                violations.push_back("exit code " + std::to_string(end.exitCode) + ": " + end.standardError);
            }
        }
        if (!stopped) violations.push_back("no delay reached it mid-run");
        for (const std::string& violation : violations) std::cout << "kill_harness: signal test, " << what << ": " << violation << '\n';
        std::cout << "signal test " << what << ": " << (violations.empty() ? "ok" : "FAILED") << '\n';
        failures += violations.empty() ? 0 : 1;
    }
    return failures;
}

int run(const Options& options) {
    const fs::path work = options.work.empty() ? fs::current_path() / ("kill-harness-" + std::to_string(::getpid())) : options.work;
    fs::create_directories(work);
    const Fixture fixture = makeFixture(work / "fixture", options.bin, options.entries);
    std::vector<Writer> writers = allWriters(fixture);
    if (!options.writer.empty() && std::ranges::none_of(writers, [&](const Writer& w) { return w.name() == options.writer; })) {
        usage("no writer is named " + options.writer);
    }
    uint64_t failures = 0;
    if (!options.signals) {
        std::printf("%-16s %8s %8s %9s %10s %10s %8s  %s\n", "writer", "points", "killed", "finished", "violations",
                    "run (ms)", "time (s)", "what the kills left");
    }
    for (size_t index = 0; index < writers.size(); ++index) {
        Writer& writer = writers[index];
        if (!options.writer.empty() && writer.name() != options.writer) continue;
        const fs::path folder = work / writer.name();
        const microseconds runTime = measure(writer, fixture, folder / "reference");
        if (options.signals) {
            failures += signalTests(fixture, writer, runTime, folder / "signals");
        } else {
            const Tally tally = killPoints(options, fixture, writer, index, runTime, folder);
            std::string left;
            for (const auto& [what, count] : tally.left) left += (left.empty() ? "" : ", ") + what + " " + std::to_string(count);
            std::printf("%-16s %8llu %8llu %9llu %10llu %10.1f %8.1f  %s\n", writer.name().c_str(),
                        static_cast<unsigned long long>(tally.points), static_cast<unsigned long long>(tally.killed),
                        static_cast<unsigned long long>(tally.finished), static_cast<unsigned long long>(tally.violations),
                        static_cast<double>(runTime.count()) / 1000.0, tally.seconds, left.c_str());
            std::fflush(stdout);
            failures += tally.violations;
        }
        fs::remove_all(folder);
    }
    if (!options.signals) std::printf("seed %llu\n", static_cast<unsigned long long>(options.seed));
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lumbra::crash

int main(int argc, char** argv) {
    const auto options = lumbra::crash::parse(argc, argv);
    try {
        return lumbra::crash::run(options);
    } catch (const std::exception& error) {
        std::cerr << "kill_harness: " << error.what() << '\n';
        return 2;
    }
}
