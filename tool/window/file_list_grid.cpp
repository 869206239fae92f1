/*
 * Keeps the texts and the origins of the rows in two vectors that change size together, so that
 * one index means the same row in both. Row and column arguments go through checkedIndex, which
 * throws; the ends of a selection are clamped instead, and a change of the row count clamps them
 * again.
 */
#include "tool/window/file_list_grid.h"

#include <algorithm>
#include <stdexcept>

namespace brimforge {
namespace {

size_t checkedIndex(int32_t index, size_t size) {
    if (index < 0 || static_cast<size_t>(index) >= size) {
        throw std::out_of_range("file list grid index out of range");
    }
    return static_cast<size_t>(index);
}

}  // namespace

void FileListGrid::SetRowCount(int32_t count) {
    rows_.resize(static_cast<size_t>(std::max(count, kMinimumRowCount)));
    origins_.resize(rows_.size());
    Select(selection_.top, selection_.bottom);
}

const std::u16string& FileListGrid::Cell(int32_t column, int32_t row) const {
    return RowAt(row)[checkedIndex(column, kColumnCount)];
}

void FileListGrid::SetCell(int32_t column, int32_t row, std::u16string text) {
    rows_[checkedIndex(row, rows_.size())][checkedIndex(column, kColumnCount)] = std::move(text);
}

const FileListGrid::Row& FileListGrid::RowAt(int32_t row) const {
    return rows_[checkedIndex(row, rows_.size())];
}

void FileListGrid::SetRow(int32_t row, Row cells, RowOrigin origin) {
    const size_t index = checkedIndex(row, rows_.size());
    rows_[index] = std::move(cells);
    origins_[index] = origin;
}

const RowOrigin& FileListGrid::Origin(int32_t row) const {
    return origins_[checkedIndex(row, origins_.size())];
}

void FileListGrid::SetOrigin(int32_t row, RowOrigin origin) {
    origins_[checkedIndex(row, origins_.size())] = origin;
}

void FileListGrid::DeleteRows(RowRange range) {
    // Both ends are checked before anything is erased. Rows 2 to 4 give top 2 and end 5, the
    // half-open range that erase takes.
    const auto top = static_cast<ptrdiff_t>(checkedIndex(range.top, rows_.size()));
    const auto end = static_cast<ptrdiff_t>(checkedIndex(range.bottom, rows_.size())) + 1;
    if (top == 0 || end <= top) throw std::out_of_range("file list grid rows out of range");
    rows_.erase(rows_.begin() + top, rows_.begin() + end);
    origins_.erase(origins_.begin() + top, origins_.begin() + end);
    SetRowCount(RowCount());
}

void FileListGrid::Select(int32_t firstEnd, int32_t secondEnd) {
    // At least 1, thanks to the minimum row count, as std::clamp needs its bounds in order. With 4
    // rows, Select(5, 2) gives rows 2 to 3.
    const int32_t lastRow = RowCount() - 1;
    const auto clamp = [lastRow](int32_t row) { return std::clamp(row, 1, lastRow); };
    selection_ = {clamp(std::min(firstEnd, secondEnd)), clamp(std::max(firstEnd, secondEnd))};
}

}  // namespace brimforge
