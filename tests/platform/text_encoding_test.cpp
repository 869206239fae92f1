// The archive code page is CP932 by default on Linux and the process's ANSI code page on
// Windows, which is 932 in the Japanese locale that the Windows tests run in; either way the
// same bytes come out.
#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::test {
namespace {

struct Cp932Case {
    const char16_t* text;
    const char* bytes;
};

TEST(ArchiveCodePage, HoldsJapaneseTextAsCp932BothWays) {
    const Cp932Case cases[] = {
        {u"\u65E5\u672C\u8A9E", "\x93\xFA\x96\x7B\x8C\xEA"},  // two-byte characters
        {u"\u8868\u793A.txt", "\x95\x5C\x8E\xA6.txt"},        // a trail byte that is '\'
        {u"\uFF71\uFF72", "\xB1\xB2"},                        // one-byte katakana
        {u"Plain_0-9.pak", "Plain_0-9.pak"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::toArchiveCodePage(c.text), std::string(c.bytes)) << c.bytes;
        EXPECT_EQ(platform::fromArchiveCodePage(c.bytes), c.text) << c.bytes;
    }
}

TEST(ArchiveCodePage, RefusesWhatItCannotHoldRatherThanALookAlike) {
    // Windows would put "e" for the accented letter unless told not to guess.
    for (const char16_t* text : {u"caf\u00E9", u"\U0001F600", u"a\xD800"}) {
        EXPECT_FALSE(platform::toArchiveCodePage(text).has_value())
            << platform::utf16ToUtf8(text);
    }
}

TEST(ArchiveCodePage, BytesThatFormNoCharacterReadAsReplacements) {
    EXPECT_EQ(platform::fromArchiveCodePage("a\x81"), u"a\uFFFD") << "a lead byte at the end";
}

}  // namespace
}  // namespace lumbra::test
