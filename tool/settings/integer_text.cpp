/*
 * Reads an optional sign, an optional base prefix and then digits, checking the range after each
 * digit.
 */
#include "tool/settings/integer_text.h"

namespace brimforge {
namespace {

std::optional<unsigned> digitValue(char16_t c, unsigned base) {
    unsigned value = 0;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    } else {
        return std::nullopt;
    }
    return value < base ? std::optional<unsigned>(value) : std::nullopt;
}

}  // namespace

std::optional<int32_t> ParseInteger(std::u16string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.starts_with(u'$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with(u"0x") || text.starts_with(u"0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", ends here.
    if (text.empty()) return std::nullopt;

    // Decimal values keep to the signed range; hexadecimal ones may fill all 32 bits.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    uint64_t magnitude = 0;
    for (const char16_t c : text) {
        const auto digit = digitValue(c, base);
        if (!digit) return std::nullopt;
        // The magnitude was at most 0xFFFFFFFF before this step, so the 64-bit product cannot wrap
        // before the limit is checked.
        magnitude = magnitude * base + *digit;
        if (magnitude > limit) return std::nullopt;
    }
    // Negation wraps modulo 2^32: "-2147483648" keeps the bits 0x80000000 and gives the lowest
    // int32_t, and "-$FFFFFFFF" gives 1.
    const auto bits = static_cast<uint32_t>(negative ? (0 - magnitude) : magnitude);
    return static_cast<int32_t>(bits);
}

}  // namespace brimforge
