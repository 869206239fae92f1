// The program's window on Windows: the common controls, the main window, and its message loop
// until the window is closed. Where the system cannot create the window, it says so instead.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <stdexcept>

#include "platform/process.h"
#include "tool/cli/main_window_launcher.h"
#include "tool/window/win32/main_window.h"

namespace brimforge {
namespace {

std::optional<int> runWin32MainWindow(std::u16string_view archiveToOpen) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // Dragging rows out to the shell goes through OLE; without it the rest of the window works.
    const bool ole = SUCCEEDED(OleInitialize(nullptr));
    std::optional<win32::MainWindow> window;
    try {
        window.emplace(lumbra::platform::programPath());
    } catch (const std::runtime_error&) {
        if (ole) OleUninitialize();
        return std::nullopt;  // no desktop to open a window on
    }
    window->Show();
    if (!archiveToOpen.empty()) window->Form().OpenArchive(archiveToOpen);
    const int exitCode = window->RunMessageLoop();
    window.reset();
    if (ole) OleUninitialize();
    return exitCode;
}

}  // namespace

MainWindowRunner MainWindowLauncher() { return runWin32MainWindow; }

}  // namespace brimforge
