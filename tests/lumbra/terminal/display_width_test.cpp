/*
 * Checks displayWidth against the number of terminal columns a UTF-8 text takes, which is neither
 * its byte count nor its character count. Each row becomes a test named after the row.
 */
#include "lumbra/terminal/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbra::cli {
namespace {

struct WidthCase {
    const char* name;
    std::string text;
    size_t width;
    friend void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }
};

class DisplayWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DisplayWidthTest, CountsColumnsOfATerminal) {
    EXPECT_EQ(displayWidth(GetParam().text), GetParam().width);
}

// Wide characters count two columns and the others one: the five characters of the kanji and kana
// row give 10, the two halfwidth katakana give 2. The four-byte ideograph is one character and
// gives 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayWidthTest,
    ::testing::Values(WidthCase{"Empty", "", 0}, WidthCase{"Ascii", "readme.txt", 10},
                      WidthCase{"KanjiAndKana", "歌詞カード", 10},
                      WidthCase{"HalfwidthKatakana", "ｳﾀ", 2},
                      WidthCase{"FullwidthLetters", "Ａｚ０", 6},
                      WidthCase{"IdeographicSpaceAndPunctuation", "\u3000、。", 6},
                      WidthCase{"FullwidthSigns", "￥￡", 4},
                      WidthCase{"GreekCyrillicAndBoxDrawing", "ΩЖ─", 3},
                      WidthCase{"Replacement", "\xEF\xBF\xBD", 1},
                      WidthCase{"SupplementaryIdeograph", "\xF0\xA0\x80\x8B", 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace lumbra::cli
