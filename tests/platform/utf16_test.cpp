/*
 * Runs tables of byte strings and UTF-16 strings through the platform conversions and keeps
 * validity apart from conversion: malformed input fails the validity check, yet still converts,
 * with U+FFFD where nothing could be read. The UTF-16 table is also walked one code point at a
 * time, so the walk and the validity verdict are checked on the same text.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace lumbra::test {
namespace {

struct Utf8Case {
    std::string_view bytes;
    bool valid;
    const char* what;
};

TEST(Utf8Validity, AcceptsWellFormedTextAndRefusesEveryMalformedKind) {
    using namespace std::string_view_literals;
    // The sv suffix takes the length from the literal, so the NUL row is a view of one byte; a
    // plain pointer would stop at the NUL and repeat the empty row.
    const Utf8Case cases[] = {
        {""sv, true, "empty"},
        {"plain ascii"sv, true, "ASCII"},
        {"\xE6\x97\xA5\xE6\x9C\xAC"sv, true, "three-byte characters"},
        {"\xF0\x9F\x98\x80"sv, true, "four-byte character"},
        {"\xEF\xBF\xBD"sv, true, "U+FFFD itself"},
        {"\xF4\x8F\xBF\xBF"sv, true, "U+10FFFF"},
        {"\x00"sv, true, "NUL"},
        {"\x80"sv, false, "lone continuation byte"},
        {"\xC3"sv, false, "truncated at the end"},
        {"\xE6\x97"sv, false, "truncated three-byte sequence"},
        {"\xC3\x28"sv, false, "continuation missing"},
        {"\xC0\xAF"sv, false, "overlong '/'"},
        {"\xE0\x80\xAF"sv, false, "overlong three-byte"},
        {"\xED\xA0\x80"sv, false, "surrogate"},
        {"\xF4\x90\x80\x80"sv, false, "beyond U+10FFFF"},
        {"\xF8\x88\x80\x80\x80"sv, false, "five-byte lead"},
        {"\x93\xFA\x96\x7B"sv, false, "CP932 bytes"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(platform::isValidUtf8(c.bytes), c.valid) << c.what;
    }
}

TEST(Utf8Validity, MalformedBytesStillConvertToReplacementCharacters) {
    EXPECT_EQ(platform::utf8ToUtf16("a\x80z"), u"a\uFFFDz");
    // Real U+FFFD in the input gives the same output as a replacement, so only isValidUtf8 can
    // tell the two apart.
    EXPECT_EQ(platform::utf8ToUtf16("\xEF\xBF\xBD"), u"\uFFFD");
    EXPECT_EQ(platform::utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

struct Utf16Case {
    std::u16string_view text;
    std::u32string_view codePoints;  // what nextCodePoint takes out, one by one
    bool valid;
    const char* what;
};

TEST(Utf16Validity, PairsMakeOneCodePointAndLoneSurrogatesStandOut) {
    // The low surrogate and the a after it are separate literals because a hex escape would
    // swallow the a as one more digit.
    const Utf16Case cases[] = {
        {u"", U"", true, "empty"},
        {u"a\u65E5", U"a\u65E5", true, "BMP only"},
        {u"\U0001F600z", U"\U0001F600z", true, "a pair"},
        {u"a\xD83D", U"a\xD83D", false, "a high surrogate at the end"},
        {u"\xDE00" u"a", U"\xDE00" U"a", false, "a low surrogate first"},
        {u"\xD83D\xD83D\xDE00", U"\xD83D\U0001F600", false, "a high one before a pair"},
    };
    for (const Utf16Case& c : cases) {
        std::u32string taken;
        // The loop has no step of its own: nextCodePoint must advance i, by two units for a pair
        // and one otherwise.
        for (size_t i = 0; i < c.text.size();) taken += platform::nextCodePoint(c.text, i);
        EXPECT_EQ(taken, c.codePoints) << c.what;
        EXPECT_EQ(platform::isValidUtf16(c.text), c.valid) << c.what;
    }
    EXPECT_EQ(platform::utf16ToUtf8(u"a\xD83D"), "a\xEF\xBF\xBD") << "a lone one is replaced";
}

}  // namespace
}  // namespace lumbra::test
