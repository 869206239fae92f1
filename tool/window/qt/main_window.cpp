/*
 * Shows the form's list, status text, menus and dialogs with Qt widgets and turns the user's
 * actions into calls on the form. The form holds the list and the selection; a changed list comes
 * back through ListChanged, which reloads the model and puts the form's selection into the view
 * again. Selections travel both ways, so showingFormSelection_ marks the ones that come from the
 * form. Model rows count from 0 and the form's data rows from 1, and the methods here convert
 * between them. Drops and the form's close requests wait for the event loop, so they run after the
 * current handler has returned.
 */
#include "tool/window/qt/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "tool/messages/messages.h"
#include "tool/window/main_form_layout.h"
#include "tool/window/qt/file_list_model.h"
#include "tool/window/qt/qt_text.h"
#include "tool/window/qt/window_font.h"

namespace brimforge::qt {
namespace {

QKeySequence keySequence(menus::Shortcut shortcut) {
    switch (shortcut) {
        case menus::Shortcut::None: return {};
        case menus::Shortcut::CtrlN: return QKeySequence(Qt::CTRL | Qt::Key_N);
        case menus::Shortcut::CtrlO: return QKeySequence(Qt::CTRL | Qt::Key_O);
        case menus::Shortcut::CtrlR: return QKeySequence(Qt::CTRL | Qt::Key_R);
        case menus::Shortcut::AltF4: return QKeySequence(Qt::ALT | Qt::Key_F4);
        case menus::Shortcut::Delete: return QKeySequence(Qt::Key_Delete);
    }
    // Reached only with a value outside the enumerators; the switch has no default, so a compiler
    // can point out a new Shortcut without a key.
    return {};
}

// The local paths of a drag, in its order; other kinds of URL are no files of this machine.
std::vector<std::u16string> droppedPaths(const QMimeData* mime) {
    std::vector<std::u16string> paths;
    if (mime == nullptr || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        // Qt writes local paths with forward slashes, while the form is given the platform's own
        // separators.
        if (url.isLocalFile()) paths.push_back(ToU16String(QDir::toNativeSeparators(url.toLocalFile())));
    }
    return paths;
}

// Takes a drag as a copy: the window only reads the files, and a source that was told "moved"
// would delete them.
bool acceptAsCopy(QDropEvent& event) {
    // Tested before anything is accepted, so a source that offers only a move or a link is refused
    // and the caller ignores the event.
    if (!(event.possibleActions() & Qt::CopyAction)) return false;
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

}  // namespace

MainWindow::MainWindow(std::u16string_view programPath, const LumbraManagerFunctions& manager) {
    // The form must exist before CreateGrid, which hands it to the model.
    form_ = std::make_unique<TMainForm>(static_cast<TMainFormView&>(*this), programPath, manager);
    setWindowTitle(ToQString(text::kApplicationTitle));
    setFont(WindowFont());
    CreateGrid();
    CreateStatusBar();
    CreateMenus();
    CreateSaveDialog();
    CreateOpenDialogs();
    move(layout::kWindowLeft, layout::kWindowTop);
    // The client area is what lies below the menu bar.
    resize(layout::kClientWidth, layout::kClientHeight + menuBar()->sizeHint().height());
    // Comes last because the form may call back into the view from here: ShowStatusText writes to
    // status_, and ListChanged needs the model and the grid.
    form_->FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateGrid() {
    grid_ = new QTableView(this);
    model_ = new FileListModel(*form_, grid_);
    grid_->setModel(model_);
    grid_->setObjectName(QStringLiteral("StringGridList"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The form's selection is one run of rows, given by its two ends, so the view must not let the
    // user pick scattered rows.
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setDragEnabled(true);
    // The grid gives files out but takes none, so a drop over it passes on to the window, whose
    // dropEvent works out the row.
    grid_->setDragDropMode(QAbstractItemView::DragOnly);
    grid_->setDefaultDropAction(Qt::CopyAction);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    // The columns are as narrow as the window has always had them (24 pixels for a 3-byte
    // extension): cells keep a margin of 2 pixels and cut what does not fit, rather than give
    // the room to an ellipsis. Hovering over a cell shows its whole text.
    grid_->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 2px; }"));
    grid_->setTextElideMode(Qt::ElideNone);
    grid_->setCornerButtonEnabled(false);
    grid_->verticalHeader()->hide();  // no fixed column
    // A style's own minimum could be larger than the 16 pixels set next and would make the rows
    // taller.
    grid_->verticalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setDefaultSectionSize(layout::kGridRowHeight);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView& header = *grid_->horizontalHeader();
    header.setSectionResizeMode(QHeaderView::Interactive);
    header.setStretchLastSection(false);
    header.setHighlightSections(false);
    header.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Likewise for the columns, so that the 24 pixels of the Ext column are kept.
    header.setMinimumSectionSize(1);
    for (int column = 0; column < FileListGrid::kColumnCount; ++column) {
        grid_->setColumnWidth(column, layout::kGridColumns[static_cast<size_t>(column)].width);
    }
    // setModel creates the selection model, so this connection has to come after it; another model
    // set later would bring a new selection model without the connection.
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { TakeUserSelection(); });
    setCentralWidget(grid_);
}

void MainWindow::CreateStatusBar() {
    QStatusBar& bar = *statusBar();
    bar.setObjectName(QStringLiteral("StatusBarProgress"));
    bar.setFixedHeight(layout::kStatusBarHeight);
    // A label rather than the bar's own message, which a menu's hints would overwrite.
    status_ = new QLabel(&bar);
    status_->setObjectName(QStringLiteral("StatusText"));
    // The stretch of 1 gives the label the free width of the bar.
    bar.addWidget(status_, 1);
}

void MainWindow::CreateMenus() {
    for (const menus::MenuItem& item : menus::MainMenu()) {
        QMenu* menu = menuBar()->addMenu(ToQString(item.caption));
        menu->setObjectName(QString::fromUtf8(item.name.data(), static_cast<qsizetype>(item.name.size())));
        // The window is the shortcut scope here and the grid is the one for the pop-up menu below,
        // so Ctrl+R starts a build from any control of the window, while Delete removes rows only
        // when the focus is in the grid.
        AddMenuItems(*menu, item.submenu, *this);
    }
    popupListEdit_ = new QMenu(this);
    popupListEdit_->setObjectName(QStringLiteral("PopupListEdit"));
    AddMenuItems(*popupListEdit_, menus::PopupListEdit(), *grid_);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // For a scroll area such as this table the position is in the viewport's coordinates;
        // mapping it from the grid itself would shift the menu by the header's height.
        popupListEdit_->exec(grid_->viewport()->mapToGlobal(position));
    });
}

// Fills one menu in the order of its table and calls itself for a submenu. What is left after the
// separator and submenu tests is a command and becomes an action, so a submenu with no items would
// end up as an action that does nothing.
void MainWindow::AddMenuItems(QMenu& menu, std::span<const menus::MenuItem> items,
                              QWidget& shortcutScope) {
    for (const menus::MenuItem& item : items) {
        const QString name = QString::fromUtf8(item.name.data(), static_cast<qsizetype>(item.name.size()));
        if (item.IsSeparator()) {
            menu.addSeparator()->setObjectName(name);
            continue;
        }
        if (!item.submenu.empty()) {
            QMenu* submenu = menu.addMenu(ToQString(item.caption));
            submenu->setObjectName(name);
            AddMenuItems(*submenu, item.submenu, shortcutScope);
            continue;
        }
        QAction* action = menu.addAction(ToQString(item.caption));
        action->setObjectName(name);
        action->setData(item.tag);
        if (item.shortcut != menus::Shortcut::None) {
            action->setShortcut(keySequence(item.shortcut));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // A menu's shortcut works while its window or control has the focus, whether or
            // not the menu is open.
            shortcutScope.addAction(action);
        }
        // The lambda keeps a reference to the table's own item, not a copy, which holds because
        // the menu tables live as long as the program. Items built on the stack must not be passed
        // in.
        connect(action, &QAction::triggered, this, [this, &item] { menus::RunMenuCommand(*form_, item); });
    }
}

namespace {

// Qt reads the patterns from the parentheses of each description.
QStringList qtNameFilters(std::u16string_view filterText) {
    QStringList filters;
    for (const layout::FileFilter& filter : layout::SplitFileFilter(filterText)) {
        QString description = ToQString(filter.description);
        const QString pattern = ToQString(filter.pattern);
        // With the pattern *.pak, "Archive (*.pak)" stays as it is and "Archive" becomes "Archive
        // (*.pak)"; without the parentheses Qt would find no pattern in it.
        if (!description.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))) {
            description += QStringLiteral(" (") + pattern + QLatin1Char(')');
        }
        filters << description;
    }
    return filters;
}

// A cancelled dialog and an empty choice both give nullopt, so the caller gets either a usable
// path or nothing.
std::optional<std::u16string> chosenPath(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return ToU16String(QDir::toNativeSeparators(chosen.front()));
}

}  // namespace

void MainWindow::CreateSaveDialog() {
    // One dialog for the window's life, so that it proposes the folder chosen last.
    saveDialog_ = new QFileDialog(this, ToQString(text::kSaveDialogTitle));
    saveDialog_->setObjectName(QStringLiteral("SaveDialog"));
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    saveDialog_->setDefaultSuffix(ToQString(text::kSaveDialogDefaultExt));
    // With this option off, the dialog itself asks before it accepts the name of an existing file.
    saveDialog_->setOption(QFileDialog::DontConfirmOverwrite, false);
    saveDialog_->setSizeGripEnabled(true);
    const QStringList filters = qtNameFilters(text::kSaveDialogFilter);
    saveDialog_->setNameFilters(filters);
    // value(0) gives an empty string when there are no filters, where front() would not be
    // allowed.
    saveDialog_->selectNameFilter(filters.value(0));
}

void MainWindow::CreateOpenDialogs() {
    // Kept for the window's life, as the save dialog is, so that each returns to its folder.
    openDialog_ = new QFileDialog(this, ToQString(text::kOpenDialogTitle));
    openDialog_->setObjectName(QStringLiteral("OpenDialog"));
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setFileMode(QFileDialog::ExistingFile);
    openDialog_->setNameFilters(qtNameFilters(text::kOpenDialogFilter));
    replaceDialog_ = new QFileDialog(this, ToQString(text::kReplaceDialogTitle));
    replaceDialog_->setObjectName(QStringLiteral("ReplaceDialog"));
    replaceDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    replaceDialog_->setFileMode(QFileDialog::ExistingFile);
    extractDialog_ = new QFileDialog(this, ToQString(text::kExtractDialogTitle));
    extractDialog_->setObjectName(QStringLiteral("ExtractDialog"));
    extractDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    extractDialog_->setFileMode(QFileDialog::Directory);
    extractDialog_->setOption(QFileDialog::ShowDirsOnly, true);
}

// ---- TMainFormView -------------------------------------------------------------------------

WindowHandle MainWindow::MessageOwner() { return static_cast<QWidget*>(this); }

void MainWindow::AcceptDroppedFiles() { setAcceptDrops(true); }

std::optional<std::u16string> MainWindow::AskOutputPath() {
    // Covers both a path chosen here before and one set by ProposeOutputPath; an empty one leaves
    // the dialog as it stands.
    if (!lastOutputPath_.isEmpty()) saveDialog_->selectFile(lastOutputPath_);
    if (saveDialog_->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = saveDialog_->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    // Stored only after an accepted choice, so cancelling keeps the earlier proposal. It stays in
    // Qt's form with forward slashes, and only the returned copy is converted.
    lastOutputPath_ = chosen.front();
    return ToU16String(QDir::toNativeSeparators(lastOutputPath_));
}

std::optional<std::u16string> MainWindow::AskArchivePath() { return chosenPath(*openDialog_); }

std::optional<std::u16string> MainWindow::AskReplacementPath() { return chosenPath(*replaceDialog_); }

std::optional<std::u16string> MainWindow::AskExtractFolder() { return chosenPath(*extractDialog_); }

void MainWindow::ProposeOutputPath(std::u16string_view path) {
    lastOutputPath_ = QDir::fromNativeSeparators(ToQString(path));
}

void MainWindow::ShowTitle(std::u16string_view title) { setWindowTitle(ToQString(title)); }

void MainWindow::ShowStatusText(std::u16string_view text) { status_->setText(ToQString(text)); }

void MainWindow::ListChanged() {
    // The reset makes the view drop its selection, so the form's selection has to be shown after
    // it, not before.
    model_->Reload();
    ShowFormSelection();
}

// repaint draws before it returns; update would only queue the painting for the event loop, which
// does not run during a build.
void MainWindow::PaintNow() { repaint(); }

void MainWindow::BringToFront() {
    raise();
    activateWindow();
}

// A timer of 0 fires once control is back in the event loop, so the command that asked has ended
// before close leads to closeEvent and its question.
void MainWindow::PostClose() { QTimer::singleShot(0, this, [this] { close(); }); }

// ---- Selection -----------------------------------------------------------------------------

void MainWindow::ShowFormSelection() {
    // Grid row 0 is the header, so data rows 2 to 4 of the form are model rows 1 to 3.
    const RowRange rows = form_->Grid().Selection();
    const QModelIndex top = model_->index(rows.top - 1, 0);
    const QModelIndex bottom = model_->index(rows.bottom - 1, FileListGrid::kColumnCount - 1);
    // select emits selectionChanged before it returns, and TakeUserSelection would then hand the
    // form its own selection back. The flag must span both calls below.
    showingFormSelection_ = true;
    QItemSelectionModel& selection = *grid_->selectionModel();
    // NoUpdate moves the current cell alone; the selection is set as a whole by the next call.
    selection.setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    selection.select(QItemSelection(top, bottom), QItemSelectionModel::ClearAndSelect);
    showingFormSelection_ = false;
}

void MainWindow::TakeUserSelection() {
    if (showingFormSelection_) return;
    const QModelIndexList rows = grid_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // There is always a selection: without one, the current row is it.
        const int current = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
        // With model row 3 current this selects form row 4; with no current cell it falls back to
        // form row 1.
        form_->SelectRows(current + 1, current + 1);
        ShowFormSelection();
        return;
    }
    int top = rows.front().row();
    int bottom = top;
    // The order of selectedRows is not promised, so both ends are searched for: model rows 3, 1, 2
    // give top 1 and bottom 3, which the form receives as 2 and 4.
    for (const QModelIndex& row : rows) {
        top = std::min(top, row.row());
        bottom = std::max(bottom, row.row());
    }
    form_->SelectRows(top + 1, bottom + 1);
}

// ---- Window events -------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every close request arrives here, whether from the title bar or from PostClose, so the
    // form's question is asked in one place.
    if (form_->CloseQuery()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Rows dragged out of the grid and let go over the window itself would come back as files.
bool MainWindow::IsOwnDrag(const QDropEvent& event) const {
    // The source is null when the drag comes from another program.
    return event.source() != nullptr && event.source() == grid_;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // acceptAsCopy stands last because it accepts the event as a side effect; the two tests before
    // it must already have passed.
    if (IsOwnDrag(*event) || droppedPaths(event->mimeData()).empty() || !acceptAsCopy(*event)) event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    // Repeats the tests of dragEnterEvent, so that the answer stays the same while the pointer
    // moves over the window.
    if (IsOwnDrag(*event) || droppedPaths(event->mimeData()).empty() || !acceptAsCopy(*event)) event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Copied out at once, since the event and its data are gone by the time the timer runs.
    std::vector<std::u16string> paths = droppedPaths(event->mimeData());
    if (IsOwnDrag(*event) || paths.empty() || !acceptAsCopy(*event)) {
        event->ignore();
        return;
    }
    // The drop is handled once the drag has ended, as a message of its own: the program the
    // files came from is not kept waiting while the messages of the adding are answered.
    const int32_t row = RowAt(event->position().toPoint());
    // The row was also taken from the event beforehand, and the paths move into the lambda, which
    // owns them until it runs. Passing the window as context drops the call if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this, row, paths = std::move(paths)] {
        form_->WMDropFilesOnRow(paths, row);
    });
}

int32_t MainWindow::RowAt(const QPoint& windowPoint) const {
    const QPoint inGrid = grid_->viewport()->mapFrom(this, windowPoint);
    // The header lies outside the viewport, so a drop on it counts as a drop on no row and its
    // files are simply added to the list.
    if (!grid_->viewport()->rect().contains(inGrid)) return 0;
    const int row = grid_->rowAt(inGrid.y());
    // rowAt gives -1 below the last row, which becomes 0; model row 2 becomes form row 3.
    return row < 0 ? 0 : row + 1;
}

}  // namespace brimforge::qt
