/*
 * Replays the calls of a run on a crash model and compares the result either with the folder read
 * from disk or, state by state, with a promise. A run is checked in two passes over the same
 * events: the first finds the final folder and the number of crash points, the second stops at
 * each chosen point and tries the outcomes of what is still pending there. The seed in the limits
 * drives the choice of points and of states, so a finding can be repeated.
 */
#include "tests/power_failure/model/trace_check.h"

#include <algorithm>
#include <random>
#include <set>

#include "tests/power_failure/model/crash_model.h"
#include "tests/power_failure/model/outcome_selection.h"

namespace lumbra::power_failure {
namespace {

// The folder as read from disk, in the model's terms.
CrashState stateOf(const FolderSnapshot& snapshot, BlockPool& pool) { return CrashModel(snapshot, pool).liveState(); }

// Gives at most one line per path: the first loop goes through the names on disk, the second adds
// only names the disk lacks. Where the contents differ, a differing time is not mentioned.
std::vector<std::string> differences(const CrashState& traced, const CrashState& disk) {
    std::vector<std::string> found;
    for (const auto& [path, entry] : disk.entries) {
        const auto other = traced.entries.find(path);
        if (other == traced.entries.end()) {
            found.push_back(path + " is on disk, and the trace never made it");
        } else if (other->second.folder != entry.folder || !sameContents(other->second.file, entry.file)) {
            found.push_back(path + " holds other bytes on disk than the trace wrote");
        } else if (other->second.file.lastWriteTime && other->second.file.lastWriteTime != entry.file.lastWriteTime) {
            // Reached only when the traced file has a time; without one, whatever time the disk
            // shows is accepted.
            found.push_back(path + " has another last-write time on disk than the trace set");
        }
    }
    for (const auto& [path, entry] : traced.entries) {
        if (!disk.entries.contains(path)) found.push_back(path + " was made by the trace and is not on disk");
    }
    return found;
}

// Which crash points are checked: all, or limit of them chosen by the seed, the last always.
std::set<uint64_t> pointsToCheck(uint64_t points, const CheckLimits& limits) {
    std::set<uint64_t> chosen;
    if (limits.crashPoints == 0 || points <= limits.crashPoints) {
        for (uint64_t point = 0; point < points; ++point) chosen.insert(point);
        return chosen;
    }
    // Goes in before the random ones so that it is checked under every limit; with a limit of 1 it
    // is the only point.
    chosen.insert(points - 1);
    // A point drawn twice adds nothing to the set, so the loop draws until enough distinct ones
    // are in. It ends because the limit is below the number of points here.
    std::mt19937_64 random(limits.seed);
    while (chosen.size() < limits.crashPoints) chosen.insert(random() % points);
    return chosen;
}

// The two lists run in parallel: outcomes[i] belongs to units[i], and 0 means that the change was
// lost.
std::string describeOutcomes(const std::vector<PendingUnit>& units, std::span<const uint32_t> outcomes) {
    std::string reached, lost;
    size_t reachedCount = 0, lostCount = 0;
    constexpr size_t kNamed = 6;
    for (size_t i = 0; i < units.size(); ++i) {
        std::string& list = outcomes[i] != 0 ? reached : lost;
        size_t& count = outcomes[i] != 0 ? reachedCount : lostCount;
        // The count goes on past kNamed so that the rest can be summed up: of 8 lost units six are
        // named, followed by " and 2 more".
        if (count++ < kNamed) {
            list += (list.empty() ? "" : "; ") + units[i].description;
            // With two outcomes, reached or lost says it all. With three, outcome 1 is shown as
            // "version 1 of 2".
            if (units[i].outcomes > 2 && outcomes[i] != 0) {
                list += " (version " + std::to_string(outcomes[i]) + " of " + std::to_string(units[i].outcomes - 1) + ")";
            }
        }
    }
    const auto more = [](size_t count) { return count > kNamed ? " and " + std::to_string(count - kNamed) + " more" : ""; };
    return "reached the disk: [" + reached + more(reachedCount) + "]; did not: [" + lost + more(lostCount) + "]";
}

}  // namespace

std::vector<std::string> unexplained(const std::vector<TraceCall>& calls, const FolderSnapshot& before,
                                     const FolderSnapshot& after) {
    BlockPool pool;
    CrashModel replay(before, pool);
    for (const TraceEvent& event : eventsOf(calls)) replay.follow(event);
    return differences(replay.liveState(), stateOf(after, pool));
}

CheckReport checkRun(const std::vector<TraceCall>& calls, const FolderSnapshot& before, const Promise& promise,
                     bool runSucceeded, const CheckLimits& limits) {
    CheckReport report;
    report.callsRecorded = calls.size();
    const std::vector<TraceEvent> events = eventsOf(calls);

    // The first pass finds the folder the calls leave and counts the crash points. Both passes
    // make their blocks in one pool, so that a state's file compares with the one the run left
    // pointer by pointer.
    BlockPool pool;
    CrashModel replay(before, pool);
    // The folder before the first call is a crash point too. Three calls of which two change the
    // folder give 3 points, numbered 0 to 2.
    report.crashPoints = 1;
    for (const TraceEvent& event : events) report.crashPoints += replay.follow(event) ? 1 : 0;
    report.callsOnFolder = replay.callsOnFolder();
    const CrashState left = replay.liveState();

    // The first model already stands at the end of the run, so the second pass needs one at the
    // start. The state found must be taken before it follows an event.
    CrashModel model(before, pool);
    const CrashState found = model.liveState();
    const PromiseCheck check(promise, found, left);
    const std::set<uint64_t> chosen = pointsToCheck(report.crashPoints, limits);
    // Reads the model as it stands, so it must run right after the event that opened the point and
    // before the next one is followed.
    const auto checkPoint = [&](uint64_t point, const TraceEvent* last) {
        if (!chosen.contains(point)) return;
        ++report.crashPointsChecked;
        const bool atExit = point + 1 == report.crashPoints;
        const std::vector<PendingUnit>& units = model.pendingUnits();
        std::vector<uint32_t> counts;
        for (const PendingUnit& unit : units) counts.push_back(unit.outcomes);
        // Mixing in the point gives each its own seed, so points with equal counts need not draw
        // the same sample. The product may wrap, which is defined for unsigned numbers.
        const Selection selection = selectOutcomes(counts, limits.statesPerPoint, limits.seed ^ (point * 0x9e3779b97f4a7c15ull),
                                                   [&](std::span<const uint32_t> outcomes) {
            const CrashState state = model.crashState(outcomes);
            // Noted whether or not the run succeeded or the promise asks for it; a single
            // differing state settles it.
            if (atExit && !check.isFolderLeft(state)) report.lastPointDurable = false;
            const std::vector<std::string> broken = check.broken(state, atExit && runSucceeded);
            if (broken.empty()) return;
            // The old count is compared, so the first violationsKept states are described while
            // later ones are still counted.
            if (report.violations++ < limits.violationsKept) {
                report.violationExamples.push_back(
                    "crash point " + std::to_string(point) + ", after " +
                    (last ? describeCall(*last->call) : std::string("nothing")) + "; " +
                    describeOutcomes(units, outcomes) + ": " + broken.front() +
                    (broken.size() > 1 ? " (and " + std::to_string(broken.size() - 1) + " more)" : ""));
            }
        });
        report.statesChecked += selection.states;
        if (!selection.exhaustive) ++report.pointsSampled;
    };
    uint64_t point = 0;
    checkPoint(point, nullptr);
    for (const TraceEvent& event : events) {
        // Both passes follow the same events from the same folder, so the points number here as
        // they were counted there.
        if (model.follow(event)) checkPoint(++point, &event);
    }
    return report;
}

}  // namespace lumbra::power_failure
