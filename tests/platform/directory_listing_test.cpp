#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/directory_listing.h"
#include "platform/utf16.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

struct WildcardCase {
    const char16_t* name;
    const char16_t* pattern;
    bool matches;
};

TEST(Wildcard, MatchesLikeAWindowsFileSearch) {
    const WildcardCase cases[] = {
        {u"PlainEncode.dll", u"*.dll", true},   {u"x.DLL", u"*.dll", true},
        {u".dll", u"*.dll", true},              {u"a.dll.bak", u"*.dll", false},
        {u"a.dl", u"*.dll", false},             {u"a.dllx", u"*.dll", false},
        {u"pluginA.dll", u"plug*.dll", true},   {u"abc", u"a?c", true},
        {u"a.b.dll", u"*.*.dll", true},         {u"", u"*", true},
        // Case is ignored beyond ASCII too, as the system's own search ignores it, so that
        // its matches and these agree.
        {u"\u00C9t\u00E9.dll", u"\u00E9T\u00C9*", true},
        {u"\uFF21\u0414.dll", u"\uFF41\u0434.dll", true},
        {u"\u00E9.dll", u"e.dll", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::matchesWildcard(c.name, c.pattern), c.matches)
            << platform::utf16ToUtf8(c.name) << " ~ " << platform::utf16ToUtf8(c.pattern);
    }
}

std::vector<std::pair<std::string, bool>> sortedListing(const std::string& prefix) {
    std::vector<std::pair<std::string, bool>> names;
    for (const auto& e : platform::listDirectory(platform::utf8ToUtf16(prefix), u"*.dll")) {
        names.emplace_back(platform::utf16ToUtf8(e.name), e.isDirectory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DirectoryListing, ReportsMatchingFilesAndDirectories) {
    TempDir dir;
    writeFile(dir / "b.dll", "");
    writeFile(dir / "readme.txt", "");
    // A non-ASCII name survives the trip. The path is built from UTF-8 that says so: on
    // Windows std::filesystem does not read a plain char string as UTF-8.
    writeFile(dir.path() / std::filesystem::path(u8"\u65E5\u672C.dll"), "");
    std::filesystem::create_directory(dir / "sub.dll");
    using Listing = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(sortedListing(dir.prefix()),
              (Listing{{"b.dll", false}, {"sub.dll", true}, {"\xE6\x97\xA5\xE6\x9C\xAC.dll", false}}));

    EXPECT_EQ(sortedListing(dir.path().string() + "\\"), sortedListing(dir.prefix()))
        << "a backslash separates too";
    EXPECT_EQ(sortedListing(dir.prefix() + "s"), (Listing{{"sub.dll", true}}))
        << "text after the last separator narrows the names";
    EXPECT_TRUE(sortedListing(dir.prefix() + "missing/").empty());
}

}  // namespace
}  // namespace lumbra::test
