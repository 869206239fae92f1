// The pieces of the window that every view shares: the grid's rows and selection, and the save
// dialog's filter.
#include <gtest/gtest.h>

#include "tool/messages/messages.h"
#include "tool/window/file_list_grid.h"
#include "tool/window/main_form_layout.h"

namespace lumbra::test {
namespace {

using brimforge::FileListGrid;
using brimforge::RowOrigin;
using brimforge::RowRange;

TEST(FileListGridTest, TheSelectionStaysARunOfDataRows) {
    FileListGrid grid;
    // A new grid already has its header and one blank row, so there is a row 1 to select.
    EXPECT_EQ(grid.Selection(), (RowRange{1, 1}));
    grid.SetRowCount(6);
    grid.Select(4, 2);
    EXPECT_EQ(grid.Selection(), (RowRange{2, 4})) << "either end first";
    // Both ends are clamped to the data rows: with six rows 0 becomes 1 and 99 becomes 5.
    grid.Select(0, 99);
    EXPECT_EQ(grid.Selection(), (RowRange{1, 5})) << "the header row is never selected";
    grid.Select(4, 5);
    // Four rows leave row 3 as the last one, so both ends of the selection 4 to 5 move there.
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Selection(), (RowRange{3, 3})) << "moved up into the rows that remain";
}

TEST(FileListGridTest, KeepsTheHeaderAndOneRowAtLeastAndBlanksNewRows) {
    FileListGrid grid;
    grid.SetCell(0, 1, u"x");
    // Asking for no rows still leaves two, and the text in row 1 is kept.
    grid.SetRowCount(0);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), u"x");
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cell(0, 2), u"");
    // Valid rows run from 0 to RowCount() - 1, so with three rows row 3 is already outside.
    EXPECT_THROW(grid.Cell(0, 3), std::out_of_range);
    EXPECT_THROW(grid.Cell(FileListGrid::kColumnCount, 1), std::out_of_range);
}

// An origin names the archive entry a build copies: it must stay with its texts.
TEST(FileListGridTest, DeletedRowsTakeTheirOriginsAlongAndTheRestMoveUpWithTheirs) {
    FileListGrid grid;
    grid.SetRowCount(5);
    // Rows 1 to 4 get the texts "b" to "e" and the origins 10 to 40, and row 4 alone has the flag
    // set. A text paired with the wrong origin would therefore be noticed.
    for (int32_t row = 1; row <= 4; ++row) {
        grid.SetRow(row, {std::u16string(1, static_cast<char16_t>(u'a' + row))},
                    RowOrigin{static_cast<uint32_t>(row * 10), row == 4});
    }
    grid.Select(2, 3);
    grid.DeleteRows(grid.Selection());
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 1), u"b");
    EXPECT_EQ(grid.Origin(1), (RowOrigin{10, false}));
    EXPECT_EQ(grid.Cell(0, 2), u"e");
    EXPECT_EQ(grid.Origin(2), (RowOrigin{40, true}));
    // The selection started at row 2, which now holds the old row 4 and is the last row left.
    EXPECT_EQ(grid.Selection(), (RowRange{2, 2}));
    grid.SetRow(2, {u"file"});
    EXPECT_EQ(grid.Origin(2), RowOrigin{}) << "a row set without an origin is a file's";
    EXPECT_THROW(grid.DeleteRows({0, 1}), std::out_of_range) << "the header stays";
}

TEST(MainFormLayoutTest, TheSaveDialogFilterGivesItsTwoChoicesInOrder) {
    const auto filters = brimforge::layout::SplitFileFilter(brimforge::text::kSaveDialogFilter);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, u"Lumbra ファイル (*.pak)");
    EXPECT_EQ(filters[0].pattern, u"*.pak");
    EXPECT_EQ(filters[1].description, u"すべてのファイル (*.*)");
    EXPECT_EQ(filters[1].pattern, u"*.*");
    // Descriptions and patterns come in pairs, so a description without a pattern makes no filter.
    EXPECT_EQ(brimforge::layout::SplitFileFilter(u"only a description").size(), 0u);
}

}  // namespace
}  // namespace lumbra::test
