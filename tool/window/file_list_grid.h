// The main window's file list as a grid of texts: row 0 the header, every other row one file
// or one entry of an opened archive. It stands in for the toolkit's string grid, so that the
// window logic keeps the one copy of the list and any view only shows what it reads from here.
// Beside its texts each row has an origin, as a string grid row carries an object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimforge {

enum FileListColumn : int32_t {
    kColumnFileFullPath = 0,
    kColumnName = 1,
    kColumnExt = 2,
    kColumnEncode = 3,
    kColumnCompressionLevel = 4,
    kColumnDecodedSize = 5,
    kColumnStoredSize = 6,
    kColumnTime = 7,
};

// Where a row's contents come from. A row of an opened archive that nobody changed is copied
// from it as it is; every other row is encoded from its file when the archive is built.
struct RowOrigin {
    std::optional<uint32_t> archiveEntry;  // position in the opened archive
    // Its contents, type or level differ from the archive's: the next build encodes it.
    bool changed = false;

    bool CopiedAsItIs() const { return archiveEntry && !changed; }
    friend bool operator==(const RowOrigin&, const RowOrigin&) = default;
};

// A contiguous run of data rows, both ends included.
struct RowRange {
    int32_t top = 1;
    int32_t bottom = 1;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

class FileListGrid {
public:
    static constexpr int32_t kColumnCount = 8;
    // The header row and one data row: a grid never has fewer.
    static constexpr int32_t kMinimumRowCount = 2;
    using Row = std::array<std::u16string, kColumnCount>;

    FileListGrid() : rows_(kMinimumRowCount), origins_(kMinimumRowCount) {}

    // Rows including the header row.
    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    // New rows are blank; rows beyond the count are dropped. Never below kMinimumRowCount.
    // The selection is moved up into the rows that remain.
    void SetRowCount(int32_t count);

    // column and row must lie inside the grid.
    const std::u16string& Cell(int32_t column, int32_t row) const;
    void SetCell(int32_t column, int32_t row, std::u16string text);
    const Row& RowAt(int32_t row) const;
    // Also makes the row a file's (no archive entry) unless an origin is given.
    void SetRow(int32_t row, Row cells, RowOrigin origin = {});
    const RowOrigin& Origin(int32_t row) const;
    void SetOrigin(int32_t row, RowOrigin origin);
    // Removes the data rows of the range; the rows below move up. The grid keeps its minimum
    // count, with blank rows.
    void DeleteRows(RowRange rows);

    // Always a run of data rows; a fresh grid selects row 1.
    RowRange Selection() const { return selection_; }
    // The run from one end to the other, in either order, kept inside the data rows.
    void Select(int32_t firstEnd, int32_t secondEnd);

private:
    std::vector<Row> rows_;
    std::vector<RowOrigin> origins_;  // one for each row
    RowRange selection_;
};

}  // namespace brimforge
