// Splitting list-file lines into fields, and list files into lines.
#include <gtest/gtest.h>

#include "tool/settings/list_file.h"
#include "tool/settings/text_file.h"

namespace lumbra::test {
namespace {

using Fields = std::vector<std::u16string>;

struct SplitLineCase {
    friend void PrintTo(const SplitLineCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::u16string line;
    // An empty list means the line has no fields at all, which differs from one empty field.
    Fields fields;
};

class SplitListLineTest : public ::testing::TestWithParam<SplitLineCase> {};

TEST_P(SplitListLineTest, FollowsTheFieldRules) {
    EXPECT_EQ(brimforge::SplitListLine(GetParam().line), GetParam().fields);
}

// A comma promises a further field, so "a," has two and "," has two empty ones, but blanks alone
// give none. A quote opens a quoted field only at the field's start: in ab"c it is an ordinary
// character. After a closing quote the next text begins a new field even without a comma, so
// "a"b,c gives three. The NUL case states its length, since the string would otherwise end after
// "a".
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitListLineTest,
    ::testing::Values(
        SplitLineCase{"SixFields", u"a.txt,a,txt,0,0,0", {u"a.txt", u"a", u"txt", u"0", u"0", u"0"}},
        SplitLineCase{"BlanksAroundFields", u"  a , b\t,c  ", {u"a", u"b", u"c"}},
        SplitLineCase{"BlankSeparates", u"a b", {u"a", u"b"}},
        SplitLineCase{"EmptyMiddleField", u"a,,b", {u"a", u"", u"b"}},
        SplitLineCase{"TrailingComma", u"a,", {u"a", u""}},
        SplitLineCase{"TrailingCommaAndBlanks", u"a,  ", {u"a", u""}},
        SplitLineCase{"OnlyAComma", u",", {u"", u""}},
        SplitLineCase{"EmptyLine", u"", {}},
        SplitLineCase{"OnlyBlanks", u" \t ", {}},
        SplitLineCase{"QuotedCommaAndBlank", u"\"my file, v2.txt\",x", {u"my file, v2.txt", u"x"}},
        SplitLineCase{"DoubledQuotes", u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
        SplitLineCase{"TwoEmptyQuotedFields", u"\"\",\"\"", {u"", u""}},
        SplitLineCase{"TextAfterAClosingQuote", u"\"a\"b,c", {u"a", u"b", u"c"}},
        SplitLineCase{"QuoteInsideAField", u"ab\"c", {u"ab\"c"}},
        SplitLineCase{"UnclosedQuote", u"\"unclosed, to the end", {u"unclosed, to the end"}},
        SplitLineCase{"LoneQuote", u"\"", {u""}},
        SplitLineCase{"NonAsciiName", u"歌詞.txt,,,-1,3,0", {u"歌詞.txt", u"", u"", u"-1", u"3", u"0"}},
        SplitLineCase{"NulCharacter", std::u16string(u"a\0b", 3), {u"a", u"b"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A line end closes a line rather than separating two: "a\n\nb\n" has three lines, with no empty
// one after the last "\n".
TEST(SplitLines, KnowsEveryLineEnd) {
    using Lines = std::vector<std::u16string_view>;
    // "\r\n" counts as one line end. Taken as two, it would put an empty line between "a" and "b".
    EXPECT_EQ(brimforge::SplitLines(u"a\r\nb\nc\rd"), (Lines{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(brimforge::SplitLines(u"a\n\nb\n"), (Lines{u"a", u"", u"b"}));
    EXPECT_EQ(brimforge::SplitLines(u"\r\n"), (Lines{u""}));
    EXPECT_EQ(brimforge::SplitLines(u""), Lines{});
}

TEST(DecodeText, PrefersUtf8AndFallsBackToTheArchiveCodePage) {
    // The literal is split because "a", "b" and "c" are hexadecimal digits and would otherwise be
    // read as part of the last escape.
    EXPECT_EQ(brimforge::DecodeText("\xEF\xBB\xBF" "abc"), u"abc");
    EXPECT_EQ(brimforge::DecodeText("歌詞"), u"歌詞");
    // These bytes are no valid UTF-8, so the same two characters come from the code page instead.
    EXPECT_EQ(brimforge::DecodeText("\x89\xCC\x8E\x8C"), u"歌詞");
    // Bytes that are neither still give text, never a failure.
    EXPECT_FALSE(brimforge::DecodeText("\xFF\xFF\x80").empty());
}

}  // namespace
}  // namespace lumbra::test
