// The archive code page is CP932 by default on Linux and the process's ANSI code page on
// Windows, which is 932 in the Japanese locale that the Windows tests run in; either way the
// same bytes come out.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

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

struct NativePathCase {
    const char* name;
    std::u16string_view path;
    std::optional<std::string> native;  // nullopt: the path has no 8-bit form
};

// The 8-bit form is what the manager's "A" functions take; on Linux it is also what every file
// call passes to the system.
TEST(NativePath, IsTheSystemsEightBitFormAndBack) {
#ifdef _WIN32
    const NativePathCase cases[] = {
        {"Japanese", u"\u65E5\u672C/a.pak", "\x93\xFA\x96\x7B/a.pak"},
        {"OutsideTheCodePage", u"caf\u00E9.pak", std::nullopt},
        {"NoLookAlike", u"\u4E02.pak", std::nullopt},
    };
#else
    const NativePathCase cases[] = {
        {"Japanese", u"\u65E5\u672C/a.pak", "\xE6\x97\xA5\xE6\x9C\xAC/a.pak"},
        {"AnyCharacter", u"caf\u00E9 \u4E02.pak", "caf\xC3\xA9 \xE4\xB8\x82.pak"},
        {"BackslashesSeparate", u"Plugins\\sub\\", "Plugins/sub/"},
        {"LoneSurrogate", u"a\xD800.pak", std::nullopt},
    };
#endif
    for (const auto& c : cases) {
        EXPECT_EQ(platform::toNativePath(c.path), c.native) << c.name;
        if (c.native && c.path.find(u'\\') == std::u16string_view::npos) {
            EXPECT_EQ(platform::fromNativePath(*c.native), std::u16string(c.path)) << c.name;
        }
    }
}

TEST(NativePath, BytesThatAreNoTextNameNothing) {
#ifdef _WIN32
    EXPECT_EQ(platform::fromNativePath("a\x81"), std::nullopt) << "a lead byte at the end";
#else
    EXPECT_EQ(platform::fromNativePath("a\xFF.pak"), std::nullopt) << "no UTF-8";
#endif
}

}  // namespace
}  // namespace lumbra::test
