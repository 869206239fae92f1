#include "tool/window/qt/file_list_model.h"

#include <QFont>

#include "tool/window/qt/qt_text.h"

namespace brimforge::qt {

FileListModel::FileListModel(const TMainForm& form, QObject* parent)
    : QAbstractTableModel(parent), form_(form), grid_(form.Grid()) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FileListGrid::kColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::FontRole) {
        if (!form_.IsRowMarked(index.row() + 1)) return {};
        // Only the weight is set, so the view's own face and size still apply.
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const QString text = ToQString(grid_.Cell(index.column(), index.row() + 1));
    // A cell too narrow for a long path still tells it on hover.
    if (role == Qt::ToolTipRole && text.isEmpty()) return {};
    return text;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= FileListGrid::kColumnCount) {
        return {};
    }
    return ToQString(grid_.Cell(section, 0));
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // never editable
}

void FileListModel::Reload() {
    beginResetModel();
    endResetModel();
}

}  // namespace brimforge::qt
