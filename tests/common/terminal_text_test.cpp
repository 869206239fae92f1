// What the programs print for names and paths: nothing that a terminal would act on, every
// byte told apart, and readable text left as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/terminal_text.h"
#include "platform/utf16.h"
#include "tests/support/environment_variable.h"
#include "tests/support/showable_text.h"

namespace lumbra::test {
namespace {

// One row of the tables below. The label is streamed into the failure message, so a failing row
// can be found although all rows run through one expectation.
struct EscapeCase {
    const char* what;
    // A std::string holds a NUL, which a C string would end at; the NUL row therefore gives its
    // length of 4 explicitly.
    std::string text;  // as the function takes it
    // A doubled backslash in the source is one backslash here: "\\x1b" is the four characters of
    // an escape, "\x1b" the single byte.
    std::string shown;
};

// Names an archive or a file system may hold, in UTF-8.
const std::vector<EscapeCase> kUtf8Cases = {
    {"colours", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
    {"cursor moves and a cleared screen", "\x1b[2J\x1b[1;1H\x1b[Aup", "\\x1b[2J\\x1b[1;1H\\x1b[Aup"},
    {"a window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
    {"bell, carriage return, line feed, tab", "a\x07\r\n\tb", "a\\x07\\x0d\\x0a\\x09b"},
    {"NUL, unit separator and DEL", std::string("a\0\x1f\x7f", 4), "a\\x00\\x1f\\x7f"},
    {"C1 controls: CSI, NEL, APC", "\xC2\x9B" "31m\xC2\x85\xC2\x9F", "\\u009b31m\\u0085\\u009f"},
    {"no-break space and DEL's neighbours are text", "\xC2\xA0~", "\xC2\xA0~"},
    {"a right-to-left override", "invoice\xE2\x80\xAEgpj.exe", "invoice\\u202egpj.exe"},
    {"every bidirectional formatting character",
     "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
     "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
     "\\u061c\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069"},
    {"their neighbours are text", "\xE2\x80\x8D\xE2\x80\xA9\xE2\x81\xAA", "\xE2\x80\x8D\xE2\x80\xA9\xE2\x81\xAA"},
    {"bytes that start nothing", "\xFF\xFE\x80", "\\xff\\xfe\\x80"},
    {"a cut sequence", "\xE6\x97x", "\\xe6\\x97x"},
    {"an overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
    {"an encoded surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    {"Japanese", "歌詞.txt", "歌詞.txt"},
    {"halfwidth katakana and a symbol beyond the BMP", "ｱｲ\xF0\x9F\x8E\xB5", "ｱｲ\xF0\x9F\x8E\xB5"},
    {"Windows paths", "C:\\Users\\me\\songs\\", "C:\\Users\\me\\songs\\"},
    {"a network path", "\\\\server\\share", "\\\\server\\share"},
    {"backslashes that would not read as escapes", "\\xyz\\x4\\u12\\X41\\users",
     "\\xyz\\x4\\u12\\X41\\users"},
    {"backslashes that would read as escapes", "a\\x41\\u202E\\xAB", "a\\x5cx41\\x5cu202E\\x5cxAB"},
    {"a backslash before an escape", "\\\x1b", "\\\\x1b"},
    {"nothing", "", ""},
};

TEST(TerminalText, EscapesWhatATerminalWouldActOnAndKeepsText) {
    for (const EscapeCase& c : kUtf8Cases) {
        // EXPECT lets the loop go on, so one run reports each row that fails.
        EXPECT_EQ(terminalText(c.text), c.shown) << c.what;
    }
}

TEST(TerminalText, EscapesLoneSurrogatesOfUtf16) {
    // The literal is split because b is a hex digit and would otherwise be read as part of \xD800.
    EXPECT_EQ(terminalText(std::u16string_view(u"a\xD800" u"b\xDC80")), "a\\ud800b\\udc80");
    // The musical note is two UTF-16 units that form a valid pair, so it comes out as its four
    // UTF-8 bytes. The path's backslash stays single although an escape follows it.
    EXPECT_EQ(terminalText(std::u16string_view(u"C:\\\x202E\x1B\U0001F3B5")),
              "C:\\\\u202e\\x1b\xF0\x9F\x8E\xB5");
}

// Names as the archive stores them. The default code page on Linux is CP932, and so is the
// ANSI code page of the Japanese Windows the tests run in.
TEST(TerminalText, ReadsArchiveNamesInTheirCodePage) {
    // In the second row 0x5C is the second byte of a character and must not count as a backslash.
    // The real backslash after it stands before x41, would read as an escape, and so becomes \x5c.
    // In the row with 0x81 and a space, only the lead byte is escaped and the space is kept.
    const std::vector<EscapeCase> cases = {
        {"Japanese", "\x89\xCC\x8E\x8C.txt", "歌詞.txt"},
        {"a trail byte that is a backslash", "\x95\x5C\x8E\xA6\\x41", "表示\\x5cx41"},
        {"halfwidth katakana", "\xB1\xB2", "ｱｲ"},
        {"a lead byte at the end", "a\x81", "a\\x81"},
        {"a lead byte without its trail", "\x81\x20x", "\\x81 x"},
        {"a cursor move", "\x1b[2Jcls", "\\x1b[2Jcls"},
        {"a bell and a carriage return", "bell\x07\rx", "bell\\x07\\x0dx"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(terminalTextOfArchiveName(c.text), c.shown) << c.what;
    }
}

#ifndef _WIN32
TEST(TerminalText, ReadsArchiveNamesInAUtf8CodePage) {
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before any name is converted.
    const ScopedEnvironmentVariable codePage("LUMBRA_CODEPAGE", "UTF-8");
    const std::vector<EscapeCase> cases = {
        {"bytes that are no UTF-8", "\xFF\xFEname", "\\xff\\xfename"},
        {"a right-to-left override", "invoice\xE2\x80\xAEgpj", "invoice\\u202egpj"},
        {"a C1 CSI", "\xC2\x9B" "2J", "\\u009b2J"},
        {"Japanese", "歌詞", "歌詞"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(terminalTextOfArchiveName(c.text), c.shown) << c.what;
    }
}
#endif

// The form read back as documented: \xHH a byte, \uHHHH a character, all else as it is.
std::string readBack(std::string_view shown) {
    // Reads exactly the given number of hex digits, or gives nothing when the text ends first or
    // another character comes. Capitals count too, because terminalText also escapes a backslash
    // that stands before capital digits.
    const auto hexValue = [&](size_t at, size_t digits) -> std::optional<uint32_t> {
        if (at + digits > shown.size()) return std::nullopt;
        uint32_t value = 0;
        for (size_t k = at; k < at + digits; ++k) {
            const char c = shown[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            // For 1b the value is 1 after the first digit and 1 * 16 + 11 = 27 after the second,
            // the escape byte.
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        return value;
    };
    std::string text;
    for (size_t i = 0; i < shown.size();) {
        // A backslash at the very end starts no escape, and the size check keeps the look at the
        // next character in range.
        if (shown[i] == '\\' && i + 1 < shown.size()) {
            if (shown[i + 1] == 'x') {
                if (const auto byte = hexValue(i + 2, 2)) {
                    // The byte is appended without being looked at again. So \x5cx41 gives a
                    // backslash, then x41 as plain text, and is not decoded a second time to A.
                    text += static_cast<char>(*byte);
                    i += 4;
                    continue;
                }
            } else if (shown[i + 1] == 'u') {
                if (const auto character = hexValue(i + 2, 4)) {
                    platform::appendUtf8(text, *character);
                    i += 6;
                    continue;
                }
            }
        }
        // Also takes a backslash that starts no complete escape, one character at a time. In \\x1b
        // the first backslash is copied and the second is then read as the start of \x1b.
        text += shown[i++];
    }
    return text;
}

// Random names built from the pieces that matter: every escape's start, hex digits, controls,
// stray bytes and the characters to escape. Each must come out showable and read back whole.
TEST(TerminalText, AnyBytesComeOutShowableAndReadBackAsTheyWere) {
    // Pieces join into new cases: C2 and 9B make a C1 control, and a backslash, x, 7 and a make
    // text that looks like an escape. The NUL is built by count, since the literal "\0" would
    // convert to an empty string.
    const std::vector<std::string> pieces = {
        "\\", "x", "u", "0", "7", "a", "F", "\x1b", std::string(1, '\0'), "\r", "\x7f", "\xC2\x9B", "\xC2",
        "\x9B", "\xE2\x80\xAE", "\xE2\x80", "\xFF", "歌", "\xED\xA0\x80", "\xF0\x9F\x8E\xB5"};
    // A fixed seed repeats the same names on each run with the same standard library, so a failure
    // comes back.
    std::mt19937 random(26);
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 10);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
        const std::string shown = terminalText(text);
        ASSERT_TRUE(showable(shown)) << shown;
        // Reading back whole also shows that no two of these names share a shown form, for
        // readBack could return only one of them.
        ASSERT_EQ(readBack(shown), text) << shown;
    }
}

}  // namespace
}  // namespace lumbra::test
