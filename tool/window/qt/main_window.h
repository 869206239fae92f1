// The main window drawn with Qt 6 Widgets: the grid, the status line, the main menu, the
// grid's pop-up menu, the save dialog and the drop target. It only shows the TMainForm that it
// owns and hands the user's actions to it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tool/window/main_form.h"
#include "tool/window/main_menus.h"

class QFileDialog;
class QLabel;
class QMenu;
class QDropEvent;
class QTableView;

namespace brimforge::qt {

class FileListModel;

// Holds the form apart from the window so that it is destroyed after the window's widgets,
// which read its grid until they are gone.
struct MainFormOwner {
    std::unique_ptr<TMainForm> form_;
};

class MainWindow final : private MainFormOwner, public QMainWindow, private TMainFormView {
public:
    // Creates the window and runs the form's creation: settings, plug-ins, drop target. Any
    // message of that is owned by this window, which is not shown yet.
    explicit MainWindow(std::u16string_view programPath,
                        const LumbraManagerFunctions& manager = LinkedLumbraManager());
    ~MainWindow() override;

    TMainForm& Form() { return *form_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // TMainFormView
    WindowHandle MessageOwner() override;
    void AcceptDroppedFiles() override;
    std::optional<std::u16string> AskOutputPath() override;
    std::optional<std::u16string> AskArchivePath() override;
    std::optional<std::u16string> AskReplacementPath() override;
    std::optional<std::u16string> AskExtractFolder() override;
    void ProposeOutputPath(std::u16string_view path) override;
    void ShowTitle(std::u16string_view title) override;
    void ShowStatusText(std::u16string_view text) override;
    void ListChanged() override;
    void PaintNow() override;
    void BringToFront() override;
    void PostClose() override;

    void CreateGrid();
    void CreateStatusBar();
    void CreateMenus();
    void CreateSaveDialog();
    void CreateOpenDialogs();
    // The data row under a point of the window, or 0 where there is none.
    int32_t RowAt(const QPoint& windowPoint) const;
    bool IsOwnDrag(const QDropEvent& event) const;
    // Adds the items to the menu; a command's shortcut works while shortcutScope has the focus.
    void AddMenuItems(QMenu& menu, std::span<const menus::MenuItem> items, QWidget& shortcutScope);
    // The form's selection onto the grid, and the user's selection into the form.
    void ShowFormSelection();
    void TakeUserSelection();

    QTableView* grid_ = nullptr;
    FileListModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    QMenu* popupListEdit_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* replaceDialog_ = nullptr;
    QFileDialog* extractDialog_ = nullptr;
    QString lastOutputPath_;
    bool showingFormSelection_ = false;
};

}  // namespace brimforge::qt
