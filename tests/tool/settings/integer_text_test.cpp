// The integers of settings and list files.
#include <gtest/gtest.h>

#include "tests/support/param_name.h"

#include "platform/utf16.h"

#include "tool/settings/integer_text.h"

namespace lumbra::test {
namespace {

struct IntegerCase {
    friend void PrintTo(const IntegerCase& c, std::ostream* os) { *os << lumbra::platform::utf16ToUtf8(c.text); }
    std::u16string text;
    // The value the text stands for, or nullopt where it must be refused as a whole.
    std::optional<int32_t> value;
};

class ParseIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

// The parser doesn't trim: " 1" and "1 " are refused, so a caller that allows blanks has to remove
// them first.
TEST_P(ParseIntegerTest, ReadsDecimalAndHexadecimalAndNothingElse) {
    EXPECT_EQ(brimforge::ParseInteger(GetParam().text), GetParam().value);
}

// Hexadecimal fills the 32 bits as a pattern, so "$FFFFFFFF" is -1, while "$100000000" needs a
// 33rd bit and is refused. Decimal is held to the signed range: 2147483647 passes and 2147483648
// does not. A sign or prefix without digits is refused, and so is a full-width digit. The test
// names are made by paramNameOf, because GoogleTest names can't contain signs such as "$" or "-".
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIntegerTest,
    ::testing::Values(
        IntegerCase{u"0", 0}, IntegerCase{u"42", 42}, IntegerCase{u"+7", 7}, IntegerCase{u"-1", -1},
        IntegerCase{u"007", 7}, IntegerCase{u"$10", 16}, IntegerCase{u"0x1", 1},
        IntegerCase{u"0XfF", 255}, IntegerCase{u"-$10", -16}, IntegerCase{u"$FFFFFFFF", -1},
        IntegerCase{u"2147483647", 2147483647}, IntegerCase{u"-2147483648", INT32_MIN},
        IntegerCase{u"2147483648", std::nullopt}, IntegerCase{u"$100000000", std::nullopt},
        IntegerCase{u"", std::nullopt}, IntegerCase{u"-", std::nullopt}, IntegerCase{u"$", std::nullopt},
        IntegerCase{u"0x", std::nullopt}, IntegerCase{u"1.5", std::nullopt},
        IntegerCase{u" 1", std::nullopt}, IntegerCase{u"1 ", std::nullopt},
        IntegerCase{u"no", std::nullopt}, IntegerCase{u"１", std::nullopt},
        IntegerCase{u"99999999999999999999", std::nullopt}),
    [](const auto& testCase) { return paramNameOf(testCase.param.text, testCase.index); });

}  // namespace
}  // namespace lumbra::test
