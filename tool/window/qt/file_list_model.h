// The form's file list as a Qt table model: rows 1 and on of the grid are the model's rows,
// row 0 its header. It reads the grid and holds no copy of it. The rows that the next build
// changes in an opened archive are drawn in bold. Rows dragged out of the view are written as
// files when the drag starts and offered as their URLs, as a file manager offers files.
#pragma once

#include <QAbstractTableModel>

#include "tool/window/main_form.h"

namespace brimforge::qt {

class FileListModel final : public QAbstractTableModel {
public:
    FileListModel(TMainForm& form, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The form's selection, which the view keeps equal to the dragged rows, as local files.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // The grid changed: every view of the model reads it anew.
    void Reload();

private:
    TMainForm& form_;
    const FileListGrid& grid_;
};

}  // namespace brimforge::qt
