// Every writer, run once on a small archive with its file calls recorded: the states a power
// failure may leave at each of its calls keep the writer's promise, and the recorder saw every
// call on the folder that strace saw the kernel asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>

#include "tests/power_failure/model/trace_check.h"
#include "tests/power_failure/writers/call_census.h"
#include "tests/power_failure/writers/recorded_run.h"
#include "tests/power_failure/writers/writer_scenarios.h"
#include "tests/support/temp_dir.h"

namespace lumbra::power_failure {

void PrintTo(const WriterScenario& scenario, std::ostream* out) { *out << scenario.name; }

namespace {

namespace fs = std::filesystem;

// Small enough that every crash point is checked and the whole suite stays within seconds;
// scripts/power-failure-check runs larger archives with more states.
const ScenarioSize kSize{5, 10000};
const CheckLimits kLimits{.statesPerPoint = 1024, .crashPoints = 0, .seed = 26};

class PowerFailureWriterTest : public ::testing::TestWithParam<WriterScenario> {
protected:
    void SetUp() override {
        fs::create_directory(inputs_);
        fs::create_directory(watched_);
    }

    // Runs the scenario's command as request() wraps it and checks that it did its work.
    RecordedRun record(const std::function<platform::ChildProcessRequest(platform::ChildProcessRequest)>& wrap) {
        const WriterScenario& scenario = GetParam();
        RecordedRun run = runRecorded(watched_, wrap(scenario.prepare(inputs_, watched_)), trace_);
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        for (const std::string& path : scenario.leaves) {
            EXPECT_NE(run.after.find(path), nullptr) << scenario.name << " left no " << path;
        }
        return run;
    }

    test::TempDir dir_;
    const fs::path inputs_ = dir_ / "inputs";
    const fs::path watched_ = dir_ / "watched";
    const fs::path trace_ = dir_ / "calls.trace";
};

TEST_P(PowerFailureWriterTest, KeepsItsPromiseInEveryCrashState) {
    const RecordedRun run = record([&](platform::ChildProcessRequest request) { return withRecorder(std::move(request), trace_); });
    EXPECT_THAT(unexplained(run.calls, run.before, run.after), ::testing::IsEmpty())
        << "the recorder missed calls: the checked states would not be the run's";
    const CheckReport report = checkRun(run.calls, run.before, GetParam().promise, run.exitCode == 0, kLimits);
    std::cout << GetParam().name << ": " << report.callsRecorded << " calls recorded, " << report.callsOnFolder
              << " on the folder, " << report.crashPoints << " crash points (" << report.crashPointsChecked
              << " checked, " << report.pointsSampled << " of them sampled), " << report.statesChecked
              << " states, " << report.violations << " violations; durable at exit: "
              << (report.lastPointDurable ? "yes" : "no") << "\n";
    EXPECT_GT(report.crashPoints, 2u) << "the run changed the folder: its calls were recorded";
    EXPECT_EQ(report.violations, 0u) << ::testing::PrintToString(report.violationExamples);
}

TEST_P(PowerFailureWriterTest, RecorderSeesEveryCallStraceSees) {
    const std::optional<fs::path> strace = findStrace();
    if (!strace) GTEST_SKIP() << "strace is not installed";
    const fs::path log = dir_ / "strace";
    const RecordedRun run = record([&](platform::ChildProcessRequest request) {
        return withRecorderUnderStrace(std::move(request), *strace, trace_, log);
    });
    const std::string folder = run.before.root;
    const CallCensus traced = censusOfTrace(run.calls, folder);
    EXPECT_GT(traced.size(), 2u);
    EXPECT_EQ(traced, censusOfStraceLog(log, folder));
}

INSTANTIATE_TEST_SUITE_P(Writers, PowerFailureWriterTest, ::testing::ValuesIn(writerScenarios(kSize)),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace lumbra::power_failure
