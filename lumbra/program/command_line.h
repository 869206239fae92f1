// Splitting a command's arguments into options and operands.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumbra::cli {

// A command line that cannot be understood; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::string_view longName;  // "--plugins"
    char shortName;             // 'o' for "-o", or 0
    bool takesValue;
};

class ParsedArguments {
public:
    std::vector<std::string> operands;

    bool has(std::string_view longName) const;
    // The last value given for the option.
    std::optional<std::string> value(std::string_view longName) const;

    void add(std::string_view longName, std::string value);

private:
    std::vector<std::pair<std::string, std::string>> options_;
};

// Options may come before, between and after operands; "--" ends them. A value follows its
// option as the next argument or after "=" ("--plugins=DIR"). Throws UsageError for an
// unknown option or a missing value.
ParsedArguments parseArguments(std::span<const std::string> arguments,
                               std::span<const OptionSpec> options);

}  // namespace lumbra::cli
