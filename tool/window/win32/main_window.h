// The main window drawn with plain Win32: a report-style list view of the form's grid, the
// status bar, the main menu, the list's pop-up menu with the accelerator table, the save
// dialog and the shell's drop target. It only shows the TMainForm that it owns and hands the
// user's actions to it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tool/window/main_form.h"
#include "tool/window/win32/menu_commands.h"
#include "tool/window/win32/win32_handles.h"

namespace brimforge::win32 {

// The window class, for anyone who looks for the window from outside.
inline constexpr std::wstring_view kMainWindowClass = L"TMainForm";

class MainWindow final : private TMainFormView {
public:
    // Creates the window (hidden) and runs the form's creation; any message of that is owned by
    // the window. Throws std::runtime_error when the system cannot create the window.
    explicit MainWindow(std::u16string_view programPath,
                        const LumbraManagerFunctions& manager = LinkedLumbraManager());
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void Show();
    TMainForm& Form() { return *form_; }
    // Dispatches the thread's messages until the window has been destroyed; the exit code.
    int RunMessageLoop();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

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

    void CreateControls();
    void LayOutControls();
    LRESULT OnNotify(const NMHDR& header);
    void OnGetDisplayInfo(NMLVDISPINFOW& info) const;
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw) const;
    void OnCommand(WPARAM wParam);
    void OnContextMenu(HWND source, LPARAM position);
    void OnDropFiles(HDROP drop);
    // The data row under a point of the window's client area, or 0 where there is none.
    int32_t RowAt(POINT clientPoint) const;
    bool OnClose();
    // The form's selection onto the list, and the user's selection into the form.
    void ShowFormSelection();
    void TakeUserSelection();

    std::unique_ptr<TMainForm> form_;
    MenuCommandTable commands_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND status_ = nullptr;
    FontHandle font_;
    ImageListHandle rowHeight_;
    MenuHandle popupListEdit_;
    AcceleratorHandle accelerators_;
    std::wstring lastOutputPath_;
    bool acceptingDrops_ = false;
    bool showingFormSelection_ = false;
    bool selectionSyncPosted_ = false;
};

}  // namespace brimforge::win32
