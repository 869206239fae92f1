/*
 * Turns the text of the two encoding options into numbers. An option that was not given stays
 * nullopt, which differs from a given 0, and text outside the accepted range ends in a UsageError.
 */
#include "lumbra/commands/encoding_choice.h"

#include <algorithm>
#include <charconv>

#include "lumbra/plugin.h"
#include "lumbra/program/command_line.h"
#include "lumbra/terminal/encode_type_name.h"

namespace lumbra::cli {
namespace {

// The whole text must be digits: "12x" stops before the end, "" is no number and "99999999999"
// overflows, so all three give nullopt.
std::optional<int32_t> wholeNumber(const std::string& text, int32_t highest) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > highest) {
        return std::nullopt;
    }
    return value;
}

// Changes only A to Z, so the other bytes of a UTF-8 text pass through.
std::string lowerCase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return text;
}

int32_t parseType(const std::string& text) {
    // Numbers come first and need no defined name, so "200" is accepted as type 200.
    if (const auto number = wholeNumber(text, 255)) return *number;
    for (int32_t type = LB_ENCODE_STORE; type <= LB_ENCODE_NOT; ++type) {
        if (lowerCase(encodeTypeName(type)) == lowerCase(text)) return type;
    }
    throw UsageError("--type takes a number from 0 to 255 or store, quenza, fennick or not, "
                     "not \"" + text + "\"");
}

}  // namespace

EncodingChoice parseEncodingChoice(const std::optional<std::string>& type,
                                   const std::optional<std::string>& level) {
    EncodingChoice choice;
    if (type) choice.type = parseType(*type);
    if (level) {
        choice.level = wholeNumber(*level, 5);
        if (!choice.level) throw UsageError("--level takes a number from 0 to 5, not \"" + *level + "\"");
    }
    return choice;
}

}  // namespace lumbra::cli
