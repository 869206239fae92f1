/*
 * Runs the plugins command on a folder of DLLs and checks the listing: a block for each library,
 * then the tables aggregated over all of them. The fixture gives each of its tests an empty
 * temporary folder, into which the test copies built plug-ins, a fixture library or a junk file.
 * The final test needs no folder and checks the exit codes for wrong usage and for help.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/lumbra/run_lumbra.h"
#include "tests/support/files.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::cli {
namespace {

namespace fs = std::filesystem;
using test::builtPlugin;

using Outcome = test::LumbraOutcome;
using test::runLumbra;

class PluginsCommandTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(PluginsCommandTest, ShowsEveryPluginInLoadOrderThenTheAggregatedTables) {
    fs::copy_file(builtPlugin("PlainEncode"), dir / "PlainEncode.dll");
    fs::copy_file(builtPlugin("InvertEncode"), dir / "InvertEncode.dll");
    const Outcome run = runLumbra({"plugins", dir.path().string()});
    ASSERT_EQ(run.code, kExitSound) << run.err;

    const std::string plain =
        "PlainEncode.dll:\n"
        "    Interface.1 Stable 2008/03/27 (1)\n"
        "    encode pairs: Store level 0\n"
        "    decode types: Store\n";
    const std::string invert =
        "InvertEncode.dll:\n"
        "    Interface.1 Stable 2008/03/27 (1)\n"
        "    encode pairs: Not level 0\n"
        "    decode types: Not\n";
    // The listing order is the file system's; the aggregated tables follow it.
    const bool plainFirst = run.out.find("PlainEncode") < run.out.find("InvertEncode");
    // Both orders are spelled out, with the blocks and the tables switched together. If a heading
    // is missing, find gives npos and neither text matches.
    const std::string expected =
        (plainFirst ? plain + invert : invert + plain) + "All plug-ins (any index):\n" +
        (plainFirst ? "    encode pairs: Store level 0, Not level 0\n"
                      "    decode types: Store, Not\n"
                    : "    encode pairs: Not level 0, Store level 0\n"
                      "    decode types: Not, Store\n");
    EXPECT_EQ(run.out, expected);
}

TEST_F(PluginsCommandTest, FailsWhenNothingCanBeLoaded) {
    const Outcome empty = runLumbra({"plugins", dir.prefix()});
    EXPECT_EQ(empty.code, kExitFaults);
    EXPECT_NE(empty.err.find("no plug-in library"), std::string::npos) << empty.err;
    EXPECT_EQ(empty.out, "");

    // A file named like a library is found but does not load, which gets another message than a
    // folder without any.
    test::writeFile(dir / "Junk.dll", "not a library");
    const Outcome junk = runLumbra({"plugins", dir.prefix()});
    EXPECT_EQ(junk.code, kExitFaults);
    EXPECT_NE(junk.err.find("usable plug-in"), std::string::npos) << junk.err;

    // A folder that does not exist is a fault as well, not a usage error.
    EXPECT_EQ(runLumbra({"plugins", (dir / "missing").string()}).code, kExitFaults);
}

TEST_F(PluginsCommandTest, ShowsWhatAPluginReportsOfItself) {
    // The fixture reports interface 0, a test build, with every other field at its largest, and declares
    // Quenza's pairs with its one decode type three times.
    fs::copy_file(test::fixturePlugin("FixtureWellFormed"), dir / "Fixture.dll");
    const Outcome run = runLumbra({"plugins", dir.prefix()});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    // Repeated decode types are not merged, neither for the plug-in nor in the aggregated table.
    // 4095, 15 and 31 are the largest values of 12, 4 and 5 bits.
    EXPECT_EQ(run.out,
              "Fixture.dll:\n"
              "    Interface.1 Test 4095/15/31 (8)\n"
              "    encode pairs: Quenza level 0, Quenza level 5\n"
              "    decode types: Quenza, Quenza, Quenza\n"
              "All plug-ins (any index):\n"
              "    encode pairs: Quenza level 0, Quenza level 5\n"
              "    decode types: Quenza, Quenza, Quenza\n");
}

TEST(ProgramTest, UsageErrorsExitWithTwoAndHelpWithZero) {
    EXPECT_EQ(runLumbra({}).code, kExitError);
    EXPECT_EQ(runLumbra({"frobnicate"}).code, kExitError);
    // Neither folder is made here, yet the code is kExitError and not the kExitFaults of a missing
    // folder: the second argument is refused before any folder is looked at.
    EXPECT_EQ(runLumbra({"plugins", "a/", "b/"}).code, kExitError);
    EXPECT_EQ(runLumbra({"plugins", "--bogus"}).code, kExitError);
    const Outcome help = runLumbra({"--help"});
    EXPECT_EQ(help.code, kExitSound);
    EXPECT_NE(help.out.find("plugins [DIR]"), std::string::npos);
    EXPECT_EQ(runLumbra({"plugins", "--help"}).code, kExitSound);
}

}  // namespace
}  // namespace lumbra::cli
