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

void FileListGrid::SetRow(int32_t row, Row cells) {
    rows_[checkedIndex(row, rows_.size())] = std::move(cells);
}

void FileListGrid::Select(int32_t firstEnd, int32_t secondEnd) {
    const int32_t lastRow = RowCount() - 1;
    const auto clamp = [lastRow](int32_t row) { return std::clamp(row, 1, lastRow); };
    selection_ = {clamp(std::min(firstEnd, secondEnd)), clamp(std::max(firstEnd, secondEnd))};
}

}  // namespace brimforge
