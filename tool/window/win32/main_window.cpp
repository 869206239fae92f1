#include "tool/window/win32/main_window.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/utf16.h"
#include "platform/windows/windows_text.h"
#include "tool/messages/messages.h"
#include "tool/window/win32/file_drag.h"
#include "tool/window/main_form_layout.h"
#include "tool/window/win32/win32_menus.h"

namespace brimforge::win32 {
namespace {

constexpr int kListId = 1;
constexpr int kStatusId = 2;
// Posted when the user changed the list's selection; the form learns it once per burst of
// change notifications.
constexpr UINT kTakeUserSelection = WM_APP + 1;
constexpr WPARAM kStatusSimpleText = 255;  // SB_SIMPLEID: the text of a bar without panels

using lumbra::platform::windows::utf16FromWide;
using lumbra::platform::windows::wideFromUtf16;

HINSTANCE programInstance() { return GetModuleHandleW(nullptr); }

void registerWindowClass(WNDPROC procedure) {
    static const ATOM atom = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = programInstance();
        windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kMainWindowClass.data();
        return RegisterClassExW(&windowClass);
    }();
    if (atom == 0) throw std::runtime_error("the system cannot register the main window's class");
}

// Makes the caller release the drop however the handling ends.
class DropRelease {
public:
    explicit DropRelease(HDROP drop) : drop_(drop) {}
    ~DropRelease() { DragFinish(drop_); }
    DropRelease(const DropRelease&) = delete;
    DropRelease& operator=(const DropRelease&) = delete;

private:
    HDROP drop_;
};

// The paths of a drop, in its order, each whole however long it is.
std::vector<std::u16string> droppedPaths(HDROP drop) {
    const DropRelease release(drop);
    std::vector<std::u16string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        path.resize(DragQueryFileW(drop, index, path.data(), length + 1));
        paths.push_back(utf16FromWide(path));
    }
    return paths;
}

// A file dialog's filter: each description and pattern closed by a null, and one more null.
std::wstring dialogFilter(std::u16string_view filterText) {
    std::wstring filter;
    for (const layout::FileFilter& pair : layout::SplitFileFilter(filterText)) {
        filter += wideFromUtf16(pair.description);
        filter += L'\0';
        filter += wideFromUtf16(pair.pattern);
        filter += L'\0';
    }
    filter += L'\0';
    return filter;
}

enum class FileDialog { save, open };

// The path the user chose, or nullopt when cancelled. The dialog proposes initialPath.
std::optional<std::wstring> askFilePath(HWND owner, FileDialog kind, std::u16string_view title,
                                        std::u16string_view filterText,
                                        std::u16string_view defaultExtension,
                                        const std::wstring& initialPath) {
    const std::wstring filter = dialogFilter(filterText);
    const std::wstring caption = wideFromUtf16(title);
    const std::wstring extension = wideFromUtf16(defaultExtension);
    // The buffer takes the longest path there is.
    std::wstring path(32768, L'\0');
    std::copy_n(initialPath.begin(), std::min(initialPath.size(), path.size() - 1), path.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = caption.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // The working folder stays where the program was started: the plug-in folder and every
    // relative path of the settings are relative to it.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_DONTADDTORECENT |
                   OFN_NOCHANGEDIR;
    dialog.Flags |= kind == FileDialog::save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    const BOOL chosen = kind == FileDialog::save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) {
        if (CommDlgExtendedError() != 0) throw std::runtime_error("a file dialog cannot be shown");
        return std::nullopt;  // cancelled
    }
    path.resize(path.find(L'\0'));
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace

MainWindow::MainWindow(std::u16string_view programPath, const LumbraManagerFunctions& manager) {
    form_ = std::make_unique<TMainForm>(static_cast<TMainFormView&>(*this), programPath, manager);
    registerWindowClass(&WindowProcedure);
    MenuHandle menuBar = CreateMenuBar(menus::MainMenu(), commands_);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // The client area is what lies below the menu bar.
    RECT frame{0, 0, layout::kClientWidth, layout::kClientHeight};
    AdjustWindowRectEx(&frame, style, TRUE, 0);
    const std::wstring title = wideFromUtf16(text::kApplicationTitle);
    CreateWindowExW(0, kMainWindowClass.data(), title.c_str(), style, layout::kWindowLeft,
                    layout::kWindowTop, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                    menuBar.get(), programInstance(), this);
    if (window_ == nullptr) throw std::runtime_error("the system cannot create the main window");
    menuBar.release();  // the window destroys its menu with itself
    try {
        popupListEdit_ = CreatePopupMenuOf(menus::PopupListEdit(), commands_);
        accelerators_ = CreateAcceleratorTable(commands_);
        CreateControls();
    } catch (...) {
        // No destructor runs for a half-made window: the window must not outlive this object.
        DestroyWindow(window_);
        throw;
    }
    form_->FormCreate();
}

MainWindow::~MainWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void MainWindow::CreateControls() {
    font_.reset(CreateFontW(-layout::kFontPixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, wideFromUtf16(layout::kFontFace).c_str()));

    // The list asks the form for every cell it draws (LVS_OWNERDATA): the grid stays the one
    // copy of the list.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"StringGridList",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            0, 0, 0, 0, window_, reinterpret_cast<HMENU>(kListId), programInstance(), nullptr);
    status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0,
                              0, window_, reinterpret_cast<HMENU>(kStatusId), programInstance(), nullptr);
    if (list_ == nullptr || status_ == nullptr) {
        throw std::runtime_error("the system cannot create the main window's controls");
    }
    for (HWND control : {list_, status_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }

    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // A list view's rows are as high as its small images: a transparent 1-pixel-wide list sets
    // the grid's row height whatever the font.
    rowHeight_.reset(ImageList_Create(1, layout::kGridRowHeight, ILC_COLOR, 1, 0));
    if (rowHeight_) ListView_SetImageList(list_, rowHeight_.get(), LVSIL_SMALL);
    int index = 0;
    for (const layout::GridColumn& column : layout::kGridColumns) {
        std::wstring header = wideFromUtf16(column.header);
        LVCOLUMNW description{};
        description.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        description.fmt = LVCFMT_LEFT;
        description.cx = column.width;
        description.pszText = header.data();
        ListView_InsertColumn(list_, index++, &description);
    }

    SendMessageW(status_, SB_SIMPLE, TRUE, 0);
    SendMessageW(status_, SB_SETMINHEIGHT, layout::kStatusBarHeight, 0);
    LayOutControls();
}

void MainWindow::LayOutControls() {
    if (list_ == nullptr || status_ == nullptr) return;
    SendMessageW(status_, WM_SIZE, 0, 0);  // the bar places itself at the bottom
    RECT client{};
    RECT bar{};
    GetClientRect(window_, &client);
    GetWindowRect(status_, &bar);
    const int listHeight = std::max(0L, (client.bottom - client.top) - (bar.bottom - bar.top));
    MoveWindow(list_, 0, 0, client.right - client.left, listHeight, TRUE);
}

void MainWindow::Show() {
    ShowWindow(window_, SW_SHOWDEFAULT);
    UpdateWindow(window_);
    SetFocus(list_);
}

int MainWindow::RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        if (window_ != nullptr && TranslateAcceleratorW(window_, accelerators_.get(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// ---- Window procedure ----------------------------------------------------------------------

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindow* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    } else {
        self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // No exception may cross the system's frames: what escapes a message is shown the way the
    // application shows any error it did not expect.
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        ShowMessage(window, lumbra::platform::utf8ToUtf16(error.what()), text::kApplicationTitle, MessageIcon::Error);
        return 0;
    }
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE: LayOutControls(); return 0;
        case WM_SETFOCUS:
            if (list_ != nullptr) SetFocus(list_);
            return 0;
        case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case kTakeUserSelection: TakeUserSelection(); return 0;
        case WM_COMMAND: OnCommand(wParam); return 0;
        case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wParam), lParam); return 0;
        case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
        case WM_CLOSE:
            if (OnClose()) DestroyWindow(window_);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = list_ = status_ = nullptr;
            return 0;
        default: return DefWindowProcW(window_, message, wParam, lParam);
    }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != list_) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOW:
            OnGetDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
            return 0;
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) return 0;
            break;
        }
        case LVN_ODSTATECHANGED: break;
        case LVN_BEGINDRAG:
        case LVN_BEGINRDRAG:
            // The list's selection is the form's by now: the drag takes the selected rows.
            TakeUserSelection();
            DragFilesOut(form_->ExtractSelectionForDrag());
            return 0;
        case NM_CUSTOMDRAW:
            return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
        default: return 0;
    }
    if (!showingFormSelection_ && !selectionSyncPosted_) {
        selectionSyncPosted_ = PostMessageW(window_, kTakeUserSelection, 0, 0) != FALSE;
    }
    return 0;
}

void MainWindow::OnGetDisplayInfo(NMLVDISPINFOW& info) const {
    LVITEMW& item = info.item;
    if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return;
    const FileListGrid& grid = form_->Grid();
    const int32_t row = item.iItem + 1;
    const int32_t column = item.iSubItem;
    std::u16string_view cell;
    if (row > 0 && row < grid.RowCount() && column >= 0 && column < FileListGrid::kColumnCount) {
        cell = grid.Cell(column, row);
    }
    // A cell longer than the list's buffer is cut, as the list would draw it cut anyway.
    const size_t length = std::min(cell.size(), static_cast<size_t>(item.cchTextMax - 1));
    std::copy_n(cell.begin(), length, item.pszText);
    item.pszText[length] = L'\0';
}

LRESULT MainWindow::OnCustomDraw(NMLVCUSTOMDRAW& draw) const {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
        default: return CDRF_DODEFAULT;
    }
    // A cell too narrow for its text shows as much of it as fits, as a grid's cell does; the
    // list's own drawing would put an ellipsis in place of most of a 3-byte extension.
    const int item = static_cast<int>(draw.nmcd.dwItemSpec);
    const int column = draw.iSubItem;
    const int32_t row = item + 1;
    const FileListGrid& grid = form_->Grid();
    if (row >= grid.RowCount() || column < 0 || column >= FileListGrid::kColumnCount) return CDRF_DODEFAULT;
    RECT cell{};
    ListView_GetSubItemRect(list_, item, column, LVIR_BOUNDS, &cell);
    if (column == 0) cell.right = cell.left + ListView_GetColumnWidth(list_, 0);  // not the whole row
    const bool selected = (ListView_GetItemState(list_, item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const bool active = selected && GetFocus() == list_;
    FillRect(draw.nmcd.hdc, &cell,
             GetSysColorBrush(active ? COLOR_HIGHLIGHT : selected ? COLOR_BTNFACE : COLOR_WINDOW));
    // The rows the next build changes stand out as links do.
    const int textColor = active ? COLOR_HIGHLIGHTTEXT : form_->IsRowMarked(row) ? COLOR_HOTLIGHT : COLOR_WINDOWTEXT;
    SetTextColor(draw.nmcd.hdc, GetSysColor(textColor));
    SetBkMode(draw.nmcd.hdc, TRANSPARENT);
    const std::wstring text = wideFromUtf16(grid.Cell(column, row));
    RECT textArea{cell.left + 2, cell.top, cell.right - 2, cell.bottom};
    DrawTextW(draw.nmcd.hdc, text.c_str(), static_cast<int>(text.size()), &textArea,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    return CDRF_SKIPDEFAULT;
}

void MainWindow::OnCommand(WPARAM wParam) {
    // Menus and accelerators send 0 and 1 in the high word; controls their notification codes.
    if (HIWORD(wParam) > 1) return;
    if (const menus::MenuItem* item = commands_.ItemOf(LOWORD(wParam))) menus::RunMenuCommand(*form_, *item);
}

void MainWindow::OnContextMenu(HWND source, LPARAM position) {
    if (source != list_) return;
    POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the current row, or the list's corner
        RECT row{};
        const int current = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
        if (current < 0 || !ListView_GetItemRect(list_, current, &row, LVIR_BOUNDS)) row = RECT{};
        at = POINT{row.left, row.bottom};
        ClientToScreen(list_, &at);
    }
    TrackPopupMenu(popupListEdit_.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
}

void MainWindow::OnDropFiles(HDROP drop) {
    // Asked before the paths, whose reading lets the drop go.
    POINT point{};
    const bool inClientArea = DragQueryPoint(drop, &point) != FALSE;
    const std::vector<std::u16string> paths = droppedPaths(drop);
    // Until the form has started taking drops (never, when its settings could not be opened),
    // a drop that reaches the window all the same is let go.
    if (acceptingDrops_) form_->WMDropFilesOnRow(paths, inClientArea ? RowAt(point) : 0);
}

int32_t MainWindow::RowAt(POINT clientPoint) const {
    MapWindowPoints(window_, list_, &clientPoint, 1);
    LVHITTESTINFO hit{};
    hit.pt = clientPoint;
    const int item = ListView_HitTest(list_, &hit);
    return item < 0 ? 0 : item + 1;
}

bool MainWindow::OnClose() { return form_->CloseQuery(); }

// ---- Selection -----------------------------------------------------------------------------

void MainWindow::ShowFormSelection() {
    const RowRange rows = form_->Grid().Selection();
    showingFormSelection_ = true;
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    for (int32_t row = rows.top; row <= rows.bottom; ++row) {
        ListView_SetItemState(list_, row - 1, LVIS_SELECTED, LVIS_SELECTED);
    }
    ListView_SetItemState(list_, rows.top - 1, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_SetSelectionMark(list_, rows.top - 1);
    showingFormSelection_ = false;
}

void MainWindow::TakeUserSelection() {
    selectionSyncPosted_ = false;
    const int first = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
    if (first < 0) {
        // There is always a selection: without one, the current row is it.
        const int current = std::max(0, ListView_GetNextItem(list_, -1, LVNI_FOCUSED));
        form_->SelectRows(current + 1, current + 1);
        ShowFormSelection();
        return;
    }
    int last = first;
    int selected = 1;
    for (int next = first; (next = ListView_GetNextItem(list_, next, LVNI_SELECTED)) >= 0; ++selected) last = next;
    form_->SelectRows(first + 1, last + 1);
    // A selection is one run of rows: a gap the user left (Ctrl+click) is closed.
    if (selected != last - first + 1) ShowFormSelection();
}

// ---- TMainFormView -------------------------------------------------------------------------

WindowHandle MainWindow::MessageOwner() { return window_; }

void MainWindow::AcceptDroppedFiles() {
    DragAcceptFiles(window_, TRUE);
    acceptingDrops_ = true;
}

std::optional<std::u16string> MainWindow::AskOutputPath() {
    // The dialog proposes the path chosen last.
    const auto path = askFilePath(window_, FileDialog::save, text::kSaveDialogTitle,
                                  text::kSaveDialogFilter, text::kSaveDialogDefaultExt, lastOutputPath_);
    if (!path) return std::nullopt;
    lastOutputPath_ = *path;
    return utf16FromWide(*path);
}

std::optional<std::u16string> MainWindow::AskArchivePath() {
    const auto path = askFilePath(window_, FileDialog::open, text::kOpenDialogTitle,
                                  text::kOpenDialogFilter, text::kSaveDialogDefaultExt, {});
    if (!path) return std::nullopt;
    return utf16FromWide(*path);
}

std::optional<std::u16string> MainWindow::AskReplacementPath() {
    const auto path = askFilePath(window_, FileDialog::open, text::kReplaceDialogTitle, u"", u"", {});
    if (!path) return std::nullopt;
    return utf16FromWide(*path);
}

std::optional<std::u16string> MainWindow::AskExtractFolder() {
    const std::wstring title = wideFromUtf16(text::kExtractDialogTitle);
    BROWSEINFOW info{};
    info.hwndOwner = window_;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    const PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return std::nullopt;  // cancelled
    std::wstring path(32768, L'\0');
    const bool named = SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()),
                                             GPFIDL_DEFAULT) != FALSE;
    CoTaskMemFree(chosen);
    path.resize(path.find(L'\0'));
    if (!named || path.empty()) return std::nullopt;  // a place that is no folder of the file system
    return utf16FromWide(path);
}

void MainWindow::ProposeOutputPath(std::u16string_view path) { lastOutputPath_ = wideFromUtf16(path); }

void MainWindow::ShowTitle(std::u16string_view title) {
    SetWindowTextW(window_, wideFromUtf16(title).c_str());
}

void MainWindow::ShowStatusText(std::u16string_view text) {
    const std::wstring line = wideFromUtf16(text);
    SendMessageW(status_, SB_SETTEXTW, kStatusSimpleText, reinterpret_cast<LPARAM>(line.c_str()));
}

void MainWindow::ListChanged() {
    ListView_SetItemCountEx(list_, form_->Grid().RowCount() - 1, LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, FALSE);
    ShowFormSelection();
}

void MainWindow::PaintNow() { RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

void MainWindow::BringToFront() { SetForegroundWindow(window_); }

void MainWindow::PostClose() { PostMessageW(window_, WM_CLOSE, 0, 0); }

}  // namespace brimforge::win32
