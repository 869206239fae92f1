// The form's file list as a Qt table model: rows 1 and on of the grid are the model's rows,
// row 0 its header. It reads the grid and holds no copy of it. The rows that the next build
// changes in an opened archive are drawn in bold.
#pragma once

#include <QAbstractTableModel>

#include "tool/window/main_form.h"

namespace brimforge::qt {

class FileListModel final : public QAbstractTableModel {
public:
    FileListModel(const TMainForm& form, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The grid changed: every view of the model reads it anew.
    void Reload();

private:
    const TMainForm& form_;
    const FileListGrid& grid_;
};

}  // namespace brimforge::qt
