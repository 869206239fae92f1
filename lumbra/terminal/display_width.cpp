#include "lumbra/terminal/display_width.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// The wide (W) and fullwidth (F) ranges of the Basic Multilingual Plane, in order.
constexpr std::array<std::pair<char32_t, char32_t>, 13> kWideRanges{{
    {0x1100, 0x115F},  // Hangul leading consonants
    {0x2329, 0x232A},  // angle brackets
    {0x2E80, 0x303E},  // CJK radicals, ideographic space and punctuation
    {0x3041, 0x33FF},  // kana, Bopomofo, Hangul compatibility, enclosed and compatibility CJK
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xA000, 0xA4CF},  // Yi
    {0xA960, 0xA97F},  // Hangul extended A
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF00, 0xFF60},  // fullwidth ASCII and brackets
    {0xFFE0, 0xFFE6},  // fullwidth signs
}};

bool isWide(char32_t c) {
    if (c >= 0x20000 && c <= 0x3FFFD) return true;  // supplementary ideographs
    const auto range = std::upper_bound(kWideRanges.begin(), kWideRanges.end(), c,
                                        [](char32_t value, const auto& r) { return value < r.first; });
    return range != kWideRanges.begin() && c <= std::prev(range)->second;
}

}  // namespace

size_t displayWidth(std::string_view utf8) {
    const std::u16string text = platform::utf8ToUtf16(utf8);
    size_t width = 0;
    for (size_t i = 0; i < text.size();) width += isWide(platform::nextCodePoint(text, i)) ? 2 : 1;
    return width;
}

}  // namespace lumbra::cli
