/*
 * Sorts a command's arguments into operands and options in one pass from left to right.
 * parseArguments matches each option against the command's specifications through findOption and
 * stores it under its long name, so has and value find it however it was spelled. Repeated options
 * are all kept in order, and value searches from the end.
 */
#include "lumbra/program/command_line.h"

#include <algorithm>

namespace lumbra::cli {
namespace {

// A two-character argument such as "-h" is compared with the short name where the option has one;
// anything else must equal the long name in full. Short options therefore cannot be joined: "-ab"
// is looked up as a long name. The result points into options, or is null when nothing matches.
const OptionSpec* findOption(std::span<const OptionSpec> options, std::string_view argument) {
    const auto found = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) {
        if (argument.size() == 2 && argument[0] == '-' && o.shortName != 0) {
            return argument[1] == o.shortName;
        }
        return argument == o.longName;
    });
    return found == options.end() ? nullptr : &*found;
}

}  // namespace

bool ParsedArguments::has(std::string_view longName) const {
    return std::any_of(options_.begin(), options_.end(),
                       [&](const auto& option) { return option.first == longName; });
}

// With "--plugins=a --plugins=b" the search from the back gives "b". An option that takes no value
// yields an empty string when present, and nullopt when absent.
std::optional<std::string> ParsedArguments::value(std::string_view longName) const {
    for (auto it = options_.rbegin(); it != options_.rend(); ++it) {
        if (it->first == longName) return it->second;
    }
    return std::nullopt;
}

void ParsedArguments::add(std::string_view longName, std::string value) {
    options_.emplace_back(std::string(longName), std::move(value));
}

ParsedArguments parseArguments(std::span<const std::string> arguments,
                               std::span<const OptionSpec> options) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument are operands too, as is everything after "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = argument.find('=');
        // Only long options can carry a value after "=". "--plugins=a=b" splits at the first one,
        // at index 9, into "--plugins" and "a=b"; "-o=x" stays whole and is looked up as such.
        const bool inlineValue = argument.starts_with("--") && equals != std::string::npos;
        const std::string_view name =
            inlineValue ? std::string_view(argument).substr(0, equals) : argument;
        const OptionSpec* option = findOption(options, name);
        if (option == nullptr) throw UsageError("unknown option " + std::string(name));
        if (!option->takesValue) {
            if (inlineValue) throw UsageError(std::string(name) + " takes no value");
            parsed.add(option->longName, {});
        } else if (inlineValue) {
            // "--plugins=" counts as given, with an empty value.
            parsed.add(option->longName, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as it stands, even if it begins with "-" or is "--";
            // advancing i keeps it from being read again as an option or operand.
            parsed.add(option->longName, arguments[++i]);
        } else {
            throw UsageError(std::string(name) + " needs a value");
        }
    }
    return parsed;
}

}  // namespace lumbra::cli
