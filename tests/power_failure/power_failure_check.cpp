// The power-failure check of every writer on archives of any size, run by hand
// (scripts/power-failure-check): each writer is recorded once and its crash states checked,
// and one table says, per writer, what was recorded and checked and how many states broke
// its promise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/power_failure/model/trace_check.h"
#include "tests/power_failure/writers/recorded_run.h"
#include "tests/power_failure/writers/writer_scenarios.h"
#include "tests/support/temp_dir.h"

namespace lumbra::power_failure {
namespace {

namespace fs = std::filesystem;

// Turns the command line into sizes, limits and a list of writers, then takes the chosen writers
// one after another and prints a row for each. The options are validated and the names matched
// against the scenarios before the first writer starts, so a mistyped command costs no run. Each
// writer gets a temporary folder of its own, is recorded once, and its trace goes to the checker
// with what was noted before the run. The exit code is 0 when every chosen writer passed, 1 when
// one failed or an exception ended the check, and 2 for a bad command line.
constexpr const char* kUsage =
    "Usage: power_failure_check [--entries N] [--largest BYTES] [--states N] [--points N] [--seed N] [WRITER...]\n"
    "  --entries N      entries of the archives the writers work on, 1 to 100000 (default 5)\n"
    "  --largest BYTES  size of the largest entry, 1 to 268435456 (default 10000)\n"
    "  --states N       crash states checked at most per crash point, 4 to 100000000 (default 1024)\n"
    "  --points N       crash points checked at most per writer, 0 for all (default 0)\n"
    "  --seed N         picks the sampled points and states (default 26)\n"
    "  WRITER           the writers to check (default: all)\n";

// The limits repeat the defaults that kUsage prints, so a change to one needs the other. An empty
// writers list stands for all of them.
struct Options {
    ScenarioSize size;
    CheckLimits limits{.statesPerPoint = 1024, .crashPoints = 0, .seed = 26};
    std::vector<std::string> writers;
};

// Digits only, so a sign, a space or a suffix such as "10k" is refused. The cap of 12 digits keeps
// stoull from overflowing, and 999999999999, the highest seed, just fits.
std::optional<uint64_t> number(const std::string& text, uint64_t lowest, uint64_t highest) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const uint64_t value = std::stoull(text);
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

std::optional<Options> parse(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Whatever does not start with two dashes is taken as a writer's name; run decides later
        // whether such a writer exists.
        if (!argument.starts_with("--")) {
            options.writers.push_back(argument);
            continue;
        }
        struct Numeric {
            const char* option;
            uint64_t lowest, highest;
            uint64_t* into;
        };
        // Sizes are parsed through 64-bit copies, which the table can point at like the limits.
        // They start from the current values, so an option that leaves them alone writes the same
        // sizes back below.
        uint64_t entries = options.size.entries, largest = options.size.largestEntry;
        // The bounds are repeated in the text of kUsage: 256u << 20 is the 268435456 printed
        // there.
        const Numeric numerics[] = {{"--entries", 1, 100000, &entries},
                                    {"--largest", 1, 256u << 20, &largest},
                                    {"--states", 4, 100000000, &options.limits.statesPerPoint},
                                    {"--points", 0, 100000000, &options.limits.crashPoints},
                                    {"--seed", 0, 999999999999, &options.limits.seed}};
        bool known = false;
        for (const Numeric& numeric : numerics) {
            if (argument != numeric.option) continue;
            known = true;
            // An option at the very end has no value after it and fails in the same way as a value
            // out of range.
            const auto value = i + 1 < arguments.size() ? number(arguments[i + 1], numeric.lowest, numeric.highest) : std::nullopt;
            if (!value) {
                error = std::string(numeric.option) + " takes a whole number from " + std::to_string(numeric.lowest) +
                        " to " + std::to_string(numeric.highest);
                return std::nullopt;
            }
            *numeric.into = *value;
            // Steps over the value: with "--entries 100" at 0 and 1, i becomes 1 here and the loop
            // goes on at 2. argument still refers to the option itself, so the rest of the table
            // is compared with the right text.
            ++i;
        }
        if (!known) {
            error = "no option " + argument;
            return std::nullopt;
        }
        options.size = {static_cast<size_t>(entries), static_cast<size_t>(largest)};
    }
    return options;
}

// The column widths must stay equal to those of the heading that run prints. The casts make the
// counts match %llu whatever type the platform uses for them.
void printRow(const std::string& writer, const CheckReport& report) {
    std::printf("%-26s %9llu %9llu %8llu %8llu %8llu %12llu %10llu  %s\n", writer.c_str(),
                static_cast<unsigned long long>(report.callsRecorded), static_cast<unsigned long long>(report.callsOnFolder),
                static_cast<unsigned long long>(report.crashPoints), static_cast<unsigned long long>(report.crashPointsChecked),
                static_cast<unsigned long long>(report.pointsSampled), static_cast<unsigned long long>(report.statesChecked),
                static_cast<unsigned long long>(report.violations), report.lastPointDurable ? "yes" : "no");
}

// Records the writer's run and checks it; false when the run failed, its trace misses calls,
// or a state breaks the promise.
bool check(const WriterScenario& scenario, const Options& options) {
    test::TempDir dir;
    fs::create_directory(dir / "inputs");
    fs::create_directory(dir / "watched");
    // The trace lies beside the watched folder, not in it, so that writing it does not change the
    // folder being checked.
    const fs::path trace = dir / "calls.trace";
    const RecordedRun run = runRecorded(dir / "watched", withRecorder(scenario.prepare(dir / "inputs", dir / "watched"), trace), trace);
    // A writer that failed gets this line instead of a row, and its crash states are not checked.
    if (run.exitCode != 0) {
        std::printf("%-26s ended with %d: %s\n", scenario.name.c_str(), run.exitCode, run.standardError.c_str());
        return false;
    }
    // Changes the trace cannot account for make the writer fail, but the check still goes on, so
    // its row and violations are printed as well.
    const std::vector<std::string> missed = unexplained(run.calls, run.before, run.after);
    for (const std::string& line : missed) std::printf("%-26s the trace does not explain: %s\n", scenario.name.c_str(), line.c_str());
    const CheckReport report = checkRun(run.calls, run.before, scenario.promise, true, options.limits);
    printRow(scenario.name, report);
    for (const std::string& example : report.violationExamples) std::printf("    %s\n", example.c_str());
    // Shows a finished writer at once even when the output goes to a pipe or a file, where stdout
    // is buffered in blocks.
    std::fflush(stdout);
    return missed.empty() && report.violations == 0;
}

int run(const std::vector<std::string>& arguments) {
    // Help is recognised only as the first argument; it goes to standard output and counts as
    // success.
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    std::string error;
    const std::optional<Options> options = parse(arguments, error);
    std::vector<WriterScenario> chosen;
    if (options) {
        for (WriterScenario& scenario : writerScenarios(options->size)) {
            const bool named = options->writers.empty() ||
                               std::find(options->writers.begin(), options->writers.end(), scenario.name) != options->writers.end();
            if (named) chosen.push_back(std::move(scenario));
        }
        // A scenario enters chosen at most once, so a name that matches none leaves fewer chosen
        // than named: two names with one match give 1 < 2. The floor of 1 also refuses an empty
        // selection when no name was given.
        if (chosen.size() < std::max<size_t>(options->writers.size(), 1)) error = "a writer named is not one of them";
    }
    if (!error.empty()) {
        std::cerr << "power_failure_check: " << error << "\n" << kUsage;
        return 2;
    }
    std::printf("%zu entries (the largest %zu bytes); at most %llu states per crash point, %s; seed %llu\n",
                options->size.entries, options->size.largestEntry,
                static_cast<unsigned long long>(options->limits.statesPerPoint),
                options->limits.crashPoints == 0 ? "every crash point"
                                                 : ("at most " + std::to_string(options->limits.crashPoints) + " crash points").c_str(),
                static_cast<unsigned long long>(options->limits.seed));
    std::printf("%-26s %9s %9s %8s %8s %8s %12s %10s  %s\n", "writer", "calls", "on folder", "points", "checked",
                "sampled", "states", "violations", "durable at exit");
    bool sound = true;
    // check stands before && so that it runs for every writer; the other way round, the first
    // failure would skip all that follow.
    for (const WriterScenario& scenario : chosen) sound = check(scenario, *options) && sound;
    return sound ? 0 : 1;
}

}  // namespace
}  // namespace lumbra::power_failure

int main(int argc, char** argv) {
    try {
        return lumbra::power_failure::run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        std::cerr << "power_failure_check: " << failure.what() << "\n";
        return 1;
    }
}
