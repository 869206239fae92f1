/*
 * Turns a command line into one number per wanted argument, or ends the program.
 * countArgumentsOrExit() drops the program name and passes the rest to parseCountArguments(),
 * which pairs arguments with the wanted list by position and has parseCount() check each one.
 * Results come back as variants, so printing and exiting stay in the outermost function.
 */
#include "bench/bench_arguments.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace lumbra::bench {
namespace {

std::variant<uint64_t, ArgumentError> parseCount(std::string_view text, const CountArgument& wanted) {
    uint64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "64MB" yields 64 and only stop
    // != end refuses it. Signs and leading spaces fail outright, and a number beyond 64 bits sets
    // error instead of wrapping.
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > wanted.maximum) {
        return ArgumentError{std::string(wanted.name) + " must be a whole number from 1 to " +
                             std::to_string(wanted.maximum) + ", not \"" + std::string(text) + "\""};
    }
    return value;
}

}  // namespace

std::variant<std::vector<uint64_t>, HelpWanted, ArgumentError> parseCountArguments(
    std::span<const std::string_view> arguments, std::span<const CountArgument> wanted) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        return HelpWanted{};
    }
    if (arguments.size() > wanted.size()) {
        return ArgumentError{"at most " + std::to_string(wanted.size()) +
                             (wanted.size() == 1 ? " argument is" : " arguments are") + " taken"};
    }
    std::vector<uint64_t> values;
    for (size_t i = 0; i < wanted.size(); ++i) {
        // Only trailing arguments can be left out: with two wanted, a lone "512" sets the first
        // and the second takes its fallback.
        if (i >= arguments.size()) {
            values.push_back(wanted[i].fallback);
            continue;
        }
        auto value = parseCount(arguments[i], wanted[i]);
        if (auto* error = std::get_if<ArgumentError>(&value)) return std::move(*error);
        values.push_back(std::get<uint64_t>(value));
    }
    return values;
}

std::vector<uint64_t> countArgumentsOrExit(int argc, char** argv,
                                           std::span<const CountArgument> wanted,
                                           std::string_view usage) {
    // argc may be 0; there is then no program name to skip, and starting at argv + 1 would put the
    // start behind the end.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parseCountArguments(arguments, wanted);
    if (std::holds_alternative<HelpWanted>(parsed)) {
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        std::exit(0);
    }
    if (const auto* error = std::get_if<ArgumentError>(&parsed)) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "benchmark", error->message.c_str());
        std::fwrite(usage.data(), 1, usage.size(), stderr);
        std::exit(2);
    }
    return std::get<std::vector<uint64_t>>(std::move(parsed));
}

}  // namespace lumbra::bench
