// The optional whole-number arguments of the benchmark programs ("crc16_bench [MiB]"), checked
// before anything is allocated or generated: a benchmark that runs with a size nobody asked
// for wastes minutes, and one that runs with 0 or a wrapped-around size crashes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumbra::bench {

struct CountArgument {
    std::string_view name;  // as the usage text names it, "MiB"
    uint64_t fallback;      // when the argument is left out
    uint64_t maximum;       // the least is always 1
};

struct HelpWanted {};
struct ArgumentError {
    std::string message;
};

// The value of every argument in order, the fallbacks filling in those left out; HelpWanted for
// a sole "--help" or "-h"; ArgumentError for anything else that is not a whole number from 1
// to the argument's maximum, or for too many arguments.
std::variant<std::vector<uint64_t>, HelpWanted, ArgumentError> parseCountArguments(
    std::span<const std::string_view> arguments, std::span<const CountArgument> wanted);

// The values for main(): prints the usage and ends the program with 0 for help (on standard
// output) or with 2 after an error (on standard error).
std::vector<uint64_t> countArgumentsOrExit(int argc, char** argv,
                                           std::span<const CountArgument> wanted,
                                           std::string_view usage);

}  // namespace lumbra::bench
