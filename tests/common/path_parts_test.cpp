/*
 * Checks how a path is cut into folder, file name and stem, and which characters count as
 * separators. Both slashes separate on every platform; a drive's colon does so only under the rule
 * that asks for it.
 */
#include <gtest/gtest.h>

#include <utility>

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
        // For a path that ends in a separator the start equals the length, where substr still
        // gives empty text and does not throw.
        EXPECT_EQ(c.path.substr(fileNameStart(c.path, c.separators)), c.fileName)
            << std::string(c.path.begin(), c.path.end());
    }
}

TEST(PathParts, FolderKeepsItsLastSeparator) {
    // Folder and file name together give back the whole path, so a name with no folder yields an
    // empty one.
    EXPECT_EQ(folderOf(u"bin/brimforge"), u"bin/");
    EXPECT_EQ(folderOf(u"C:\\Tools\\brimforge.exe"), u"C:\\Tools\\");
    EXPECT_EQ(folderOf(u"brimforge"), u"");
}

TEST(PathParts, StemIsTheFileNameWithoutItsLastExtension) {
    // A dot in a folder's name is no extension, and neither is one with nothing but dots before
    // it: .profile and .. stay whole.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"archive.pak", u"archive"},
        {u"dir/archive.tar.pak", u"archive.tar"},
        {u"C:\\dir.d\\archive", u"archive"},
        {u"dir.d/archive", u"archive"},
        {u".profile", u".profile"},
        {u"name.", u"name"},
        {u"..", u".."},
        {u"dir/.", u"."},
        {u"dir/", u""},
        {u"", u""},
    };
    for (const auto& [path, stem] : cases) {
        EXPECT_EQ(stemOf(path), stem) << std::string(path.begin(), path.end());
    }
}

TEST(PathParts, SeparatorsAreTheSlashesInEitherWidth) {
    for (const char16_t c : {u'/', u'\\'}) EXPECT_TRUE(isPathSeparator(c));
    // The last two only look like slashes.
    for (const char16_t c : {u':', u'.', u'a', u'\uFF0F', u'\u2215'}) EXPECT_FALSE(isPathSeparator(c));
    EXPECT_TRUE(isPathSeparator('\\'));
    // In 8-bit text a byte above 0x7F (a negative char) is none.
    EXPECT_FALSE(isPathSeparator('\x95'));
}

}  // namespace
}  // namespace lumbra::test
