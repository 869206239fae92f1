/*
 * Checks how the name and extension bytes stored in an archive entry become a file name for
 * extraction and a text for display. A helper builds an entry from each table row and
 * extractionName() must give either the joined name or a refusal. displayName() is held to a
 * softer rule: it shows bytes it cannot decode instead of refusing them. The last test sets an
 * environment variable to show that the same functions follow another code page.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "lumbra/entries/entry_names.h"
#include "platform/utf16.h"
#include "tests/support/environment_variable.h"

namespace lumbra::cli {
namespace {

// The copies check no bounds, so both parts must fit the entry's arrays; the longest used here are
// 21 and 3 bytes. No terminator is written: the two lengths say where each field ends.
archive::ArchiveEntry entryNamed(std::string_view name, std::string_view extension) {
    archive::ArchiveEntry entry;
    std::copy(name.begin(), name.end(), entry.nameBytes.begin());
    entry.nameLength = static_cast<uint8_t>(name.size());
    std::copy(extension.begin(), extension.end(), entry.extensionBytes.begin());
    entry.extensionLength = static_cast<uint8_t>(extension.size());
    return entry;
}

struct NameCase {
    // GoogleTest finds this by argument-dependent lookup and prints the label of a failing case
    // instead of a dump of the struct.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }
    const char* what;
    std::string name;       // stored bytes (CP932)
    std::string extension;
    const char* fileName;   // UTF-8 when usable, null when refused
};

class ExtractionNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExtractionNameTest, RefusesNamesThatCouldLeaveTheFolder) {
    const auto& c = GetParam();
    const ExtractionName name = extractionName(entryNamed(c.name, c.extension));
    if (c.fileName == nullptr) {
        EXPECT_FALSE(name.usable()) << platform::utf16ToUtf8(name.fileName);
        // A refusal must leave no partial name behind for a caller to use by mistake.
        EXPECT_TRUE(name.fileName.empty());
    } else {
        EXPECT_TRUE(name.usable()) << name.refusal;
        EXPECT_EQ(platform::utf16ToUtf8(name.fileName), c.fileName);
    }
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The checks apply to the joined name: "." with extension "." gives "...", which
// is refused, while "a..b" passes. A device name must match the whole name field, in either case
// and with or without an extension: "nul.txt" is refused and "console.txt" is not.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtractionNameTest,
    ::testing::Values(
        NameCase{"Plain", "readme", "txt", "readme.txt"},
        NameCase{"NoExtension", "Makefile", "", "Makefile"},
        NameCase{"OnlyExtension", "", "cfg", ".cfg"},
        NameCase{"FullFields", "abcdefghijklmnopqrstu", "xyz", "abcdefghijklmnopqrstu.xyz"},
        // "曲" and "ソ": the second one's trail byte is 0x5C, a backslash in ASCII.
        NameCase{"Japanese", "\x8B\xC8\x83\x5C", "txt", "曲ソ.txt"},
        NameCase{"HalfWidthKatakana", "\xB1\xB2", "", "ｱｲ"},
        NameCase{"Empty", "", "", nullptr},
        NameCase{"Dot", ".", "", nullptr},
        NameCase{"DotDot", "..", "", nullptr},
        NameCase{"DotsFromBothFields", ".", ".", nullptr},
        NameCase{"DotsInside", "a..b", "", "a..b"},
        NameCase{"ParentPath", "../evil", "sh", nullptr},
        NameCase{"Slash", "a/b", "txt", nullptr},
        NameCase{"Backslash", "..\\evil", "txt", nullptr},
        NameCase{"SlashInExtension", "x", "/a", nullptr},
        NameCase{"Drive", "c:evil", "txt", nullptr},
        NameCase{"ControlCharacter", "bell\x07", "txt", nullptr},
        NameCase{"Device", "CON", "", nullptr},
        NameCase{"DeviceWithExtension", "nul", "txt", nullptr},
        NameCase{"PortDevice", "com1", "log", nullptr},
        NameCase{"PrinterDevice", "LPT9", "", nullptr},
        NameCase{"NotADevice", "console", "txt", "console.txt"},
        NameCase{"PortZeroIsNoDevice", "COM0", "", "COM0"},
        NameCase{"LoneLeadByte", "\x82", "txt", nullptr},
        NameCase{"UnassignedByte", "\xA0", "", nullptr}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST(EntryNameTest, ShowsUnreadableBytesAsReplacementCharacters) {
    EXPECT_EQ(displayName(entryNamed("\x8B\xC8", "txt")), "曲.txt");
    // 0x82 starts a two-byte CP932 character whose second byte is absent; EF BF BD is U+FFFD in
    // UTF-8.
    EXPECT_EQ(displayName(entryNamed("a\x82", "")), "a\xEF\xBF\xBD");
    EXPECT_EQ(displayName(entryNamed("", "")), "");
}

TEST(EntryNameTest, FollowsTheCodePageTheEnvironmentNames) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the process's ANSI code page is the archive code page";
#endif
    // Held in an optional so that reset() can end the override before the expectations run; both
    // names must be made while it is in force.
    std::optional<test::ScopedEnvironmentVariable> codePage(std::in_place, "LUMBRA_CODEPAGE", "UTF-8");
    // E6 9B B2 is 曲 in UTF-8. The CP932 form of the same character starts with 8B, which in UTF-8
    // can only continue a sequence, so it must be refused.
    const ExtractionName utf8 = extractionName(entryNamed("\xE6\x9B\xB2", "txt"));
    const ExtractionName cp932Bytes = extractionName(entryNamed("\x8B\xC8", "txt"));
    codePage.reset();
    EXPECT_EQ(platform::utf16ToUtf8(utf8.fileName), "曲.txt");
    EXPECT_FALSE(cp932Bytes.usable()) << "CP932 bytes are no UTF-8";
}

}  // namespace
}  // namespace lumbra::cli
