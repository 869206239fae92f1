// Running another program: its arguments arrive as they were given, whatever they hold; its
// environment, folder, output and exit code; and a program that does not end in time is ended.
#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "tests/support/build_paths.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

const std::string kChild = buildPath(LUMBRA_TEST_CHILD_PROGRAM);

platform::ChildProcessResult run(platform::ChildProcessRequest request) {
    request.program = kChild;
    request.timeoutSeconds = request.timeoutSeconds > 0 ? request.timeoutSeconds : 60;
    auto result = platform::runChildProcess(request);
    if (!result) throw std::runtime_error("cannot start " + kChild);
    return *result;
}

TEST(ChildProcess, PassesEveryArgumentAsItWasGiven) {
    // Blanks, quotes and backslashes are what a Windows command line must escape, each in the
    // places where the rules for them differ.
    const std::vector<std::string> arguments{
        "plain", "two words", "", "a \"quoted\" word", "back\\slash", "trailing\\",
        "\\\\server\\share\\", "slash before quote\\\"", "\t", "曲ソ"};
    std::vector<std::string> echo{"echo"};
    echo.insert(echo.end(), arguments.begin(), arguments.end());

    const auto result = run({{}, echo, {}, {{"LUMBRA_CHILD_VALUE", "given"}}});

    std::string joined = arguments[0];
    for (size_t i = 1; i < arguments.size(); ++i) joined += "|" + arguments[i];
    EXPECT_EQ(result.standardOutput, joined);
    EXPECT_EQ(result.standardError, "given");
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_FALSE(result.timedOut);
}

TEST(ChildProcess, RunsInTheGivenFolder) {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / utf8Path("作業 folder");
    std::filesystem::create_directory(folder);

    const auto result = run({{}, {"folder"}, folder, {}});

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "作業 folder");
}

TEST(ChildProcess, EndsAProgramThatOutlivesItsTimeLimit) {
    platform::ChildProcessRequest request{{}, {"wait"}, {}, {}};
    request.timeoutSeconds = 1;

    const auto result = run(request);

    EXPECT_TRUE(result.timedOut);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_LT(result.seconds, 30.0);
}

}  // namespace
}  // namespace lumbra::test
