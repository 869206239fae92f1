#include <gtest/gtest.h>

#include "common/path_parts.h"

namespace lumbra::test {
namespace {

struct PathCase {
    std::u16string_view path;
    std::u16string_view separators;
    std::u16string_view fileName;
};

TEST(PathParts, FileNameStartsAfterTheLastSeparatorOfItsRule) {
    const PathCase cases[] = {
        {u"name.txt", kPathSeparators, u"name.txt"},
        {u"", kPathSeparators, u""},
        {u"dir/name.txt", kPathSeparators, u"name.txt"},
        {u"C:\\dir\\name.txt", kPathSeparators, u"name.txt"},
        {u"a\\b/c", kPathSeparators, u"c"},
        {u"dir/", kPathSeparators, u""},
        // Only the entry-name rule ends a name at a drive.
        {u"C:name.txt", kPathSeparators, u"C:name.txt"},
        {u"C:name.txt", kPathSeparatorsAndDrive, u"name.txt"},
        {u"dir\\a:b", kPathSeparatorsAndDrive, u"b"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(c.path.substr(fileNameStart(c.path, c.separators)), c.fileName)
            << std::string(c.path.begin(), c.path.end());
    }
}

TEST(PathParts, FolderKeepsItsLastSeparator) {
    EXPECT_EQ(folderOf(u"bin/brimforge"), u"bin/");
    EXPECT_EQ(folderOf(u"C:\\Tools\\brimforge.exe"), u"C:\\Tools\\");
    EXPECT_EQ(folderOf(u"brimforge"), u"");
}

}  // namespace
}  // namespace lumbra::test
