// The list lines unpack writes, read back by the packing tool's own list reader.
#include <gtest/gtest.h>

#include "lumbra/unpack/rebuild_files.h"
#include "platform/utf16.h"
#include "tool/settings/list_file.h"
#include "tool/settings/text_file.h"

namespace lumbra::cli {
namespace {

// Each text stands in all three text fields at once, so a separator or quote that leaks out of one
// field shifts the others and breaks the count of six.
TEST(RebuildFilesTest, TheToolsListReaderGivesBackEveryFieldExactly) {
    const std::vector<std::u16string> texts{
        u"plain",       u"",           u"two words",  u"a,b",        u"\"quoted\"",
        u"say \"hi\"",  u" lead",      u"trail ",     u"tab\there",  u"\x01\x1F",
        u"曲ソ",        u"ａ b,\"c\"", u"\"",         u"\"\"",       u",",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(platform::utf16ToUtf8(text));
        // The numbers 1, 5 and true differ from the zeros of an ordinary entry, so a dropped or
        // defaulted field shows.
        const RebuildLine line{text, text, text, 1, 5, true};
        const std::string list = listFileText(std::span(&line, 1));
        const std::u16string decoded = brimforge::DecodeText(list);
        const auto lines = brimforge::SplitLines(decoded);
        ASSERT_EQ(lines.size(), 1u);
        const auto fields = brimforge::SplitListLine(lines.front());
        ASSERT_EQ(fields.size(), 6u);
        EXPECT_EQ(fields[0], text);
        EXPECT_EQ(fields[1], text);
        EXPECT_EQ(fields[2], text);
        EXPECT_EQ(fields[3], u"1");
        EXPECT_EQ(fields[4], u"5");
        EXPECT_EQ(fields[5], u"1");
    }
}

// MaxFileCount does not fall below 200 for a small archive and follows the entry count above that:
// 3 entries give 200, 5000 give 5000.
TEST(RebuildFilesTest, SettingsTakeEveryEntry) {
    EXPECT_EQ(settingsFileText(3, "/p/"),
              "[General]\nMaxFileCount=200\nLumbraManagerPluginDirectory=/p/\nEnableWarningOnAddFailed=1\n");
    EXPECT_NE(settingsFileText(5000, "/p/").find("MaxFileCount=5000\n"), std::string::npos);
}

}  // namespace
}  // namespace lumbra::cli
