// The call recorder on a program that makes every file call it takes over: each entry point
// reaches the trace (the C library's aliases and checked variants too), the trace explains the
// folder the program leaves, and writes it cannot follow byte for byte are refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "tests/power_failure/model/trace_check.h"
#include "tests/power_failure/writers/recorded_run.h"
#include "tests/support/temp_dir.h"

namespace lumbra::power_failure {
namespace {

namespace fs = std::filesystem;

class PowerFailureRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(folder_); }

    RecordedRun probe(const std::string& mode) {
        RecordedRun run = runRecorded(folder_, withRecorder({LUMBRA_TEST_CALL_PROBE, {mode, folder_.string()}, {}, {}, 0}, trace_), trace_);
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        return run;
    }

    test::TempDir dir_;
    const fs::path folder_ = dir_ / "watched";
    const fs::path trace_ = dir_ / "calls.trace";
};

TEST_F(PowerFailureRecorderTest, RecordsEveryEntryPointAndExplainsTheFolder) {
    const RecordedRun run = probe("--all");
    std::set<std::string> recorded;
    for (const TraceCall& call : run.calls) recorded.insert(call.function);
    for (const char* function :
         {"open", "open64", "openat", "openat64", "creat", "creat64", "__open_2", "__open64_2", "__openat_2",
          "__openat64_2", "mkstemp", "mkstemp64", "mkostemp", "mkostemp64", "mkstemps", "mkstemps64", "mkostemps",
          "mkostemps64", "write", "pwrite", "pwrite64", "writev", "pwritev", "pwritev64", "pwritev2", "pwritev64v2",
          "ftruncate", "ftruncate64", "truncate", "truncate64", "fallocate", "fallocate64", "posix_fallocate",
          "posix_fallocate64", "fsync", "fdatasync", "sync_file_range", "syncfs", "sync", "rename", "renameat",
          "renameat2", "link", "linkat", "unlink", "unlinkat", "remove", "mkdir", "mkdirat", "mkdtemp", "rmdir",
          "futimens", "utimensat", "utimes", "lutimes", "futimesat", "utime", "futimes", "close", "opendir",
          "closedir"}) {
        EXPECT_TRUE(recorded.contains(function)) << function << " went by unrecorded";
    }
    EXPECT_THAT(unexplained(run.calls, run.before, run.after), ::testing::IsEmpty());
}

TEST_F(PowerFailureRecorderTest, WritesItCannotFollowAreRefused) {
    for (const char* mode : {"--stream", "--mapping"}) {
        const RecordedRun run = probe(mode);
        EXPECT_THROW(unexplained(run.calls, run.before, run.after), TraceError) << mode;
        fs::remove_all(folder_);
        fs::create_directory(folder_);
    }
}

}  // namespace
}  // namespace lumbra::power_failure
