/*
 * Checks that parseArguments() sorts a command line into options and operands by a small option
 * table, and throws UsageError for what does not fit the table.
 */
#include <gtest/gtest.h>

#include <array>

#include "lumbra/program/command_line.h"

namespace lumbra::cli {
namespace {

// Each entry gives the long name, the short letter or 0 for none, and whether the option takes a
// value.
constexpr std::array kOptions{OptionSpec{"--plugins", 0, true}, OptionSpec{"--output", 'o', true},
                              OptionSpec{"--force", 'f', false}};

// The vector is gone when this returns, so the result must own its strings.
ParsedArguments parse(std::vector<std::string> arguments) {
    return parseArguments(arguments, kOptions);
}

TEST(CommandLineTest, OptionsMayComeAnywhereAndDoubleDashEndsThem) {
    const auto parsed = parse({"a.pak", "-o", "out", "x.txt", "--plugins=p/", "-f", "--",
                               "-f", "--plugins"});
    EXPECT_EQ(parsed.operands, (std::vector<std::string>{"a.pak", "x.txt", "-f", "--plugins"}));
    EXPECT_EQ(parsed.value("--output"), "out");
    EXPECT_EQ(parsed.value("--plugins"), "p/");
    EXPECT_TRUE(parsed.has("--force"));
}

TEST(CommandLineTest, TheLastValueWinsAndALoneDashIsAnOperand) {
    const auto parsed = parse({"--output", "one", "-", "--output=two"});
    EXPECT_EQ(parsed.value("--output"), "two");
    EXPECT_EQ(parsed.operands, std::vector<std::string>{"-"});
    EXPECT_FALSE(parsed.has("--force"));
    EXPECT_EQ(parsed.value("--plugins"), std::nullopt);
}

TEST(CommandLineTest, RefusesWhatItCannotUnderstand) {
    // In order: an unknown long option, an unknown short one, a missing value after -o, a value
    // for a flag, and a missing value after --plugins.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--unknown"}, {"-x"}, {"a.pak", "-o"}, {"--force=yes"}, {"--plugins"}}) {
        EXPECT_THROW(parse(arguments), UsageError) << arguments.front();
    }
}

}  // namespace
}  // namespace lumbra::cli
