#include "tool/window/qt/file_list_model.h"

#include <QFont>
#include <QMimeData>
#include <QUrl>

#include "tool/window/qt/qt_text.h"

namespace brimforge::qt {

FileListModel::FileListModel(TMainForm& form, QObject* parent)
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;  // never editable
}

QStringList FileListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) return nullptr;
    QList<QUrl> urls;
    for (const std::u16string& path : form_.ExtractSelectionForDrag()) {
        urls << QUrl::fromLocalFile(ToQString(path));
    }
    if (urls.isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

// A copy only: the files lie in a folder of the window's own, and a move would empty it
// before the window is done with it.
Qt::DropActions FileListModel::supportedDragActions() const { return Qt::CopyAction; }

void FileListModel::Reload() {
    beginResetModel();
    endResetModel();
}

}  // namespace brimforge::qt
