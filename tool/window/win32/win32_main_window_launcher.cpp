// The program's window on Windows: the common controls, the main window, and its message loop
// until the window is closed. Where the system cannot create the window, it says so instead.
#include <windows.h>
#include <commctrl.h>

#include <stdexcept>

#include "platform/process.h"
#include "tool/cli/main_window_launcher.h"
#include "tool/window/win32/main_window.h"

namespace brimforge {
namespace {

std::optional<int> runWin32MainWindow(std::u16string_view archiveToOpen) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    std::optional<win32::MainWindow> window;
    try {
        window.emplace(lumbra::platform::programPath());
    } catch (const std::runtime_error&) {
        return std::nullopt;  // no desktop to open a window on
    }
    window->Show();
    if (!archiveToOpen.empty()) window->Form().OpenArchive(archiveToOpen);
    return window->RunMessageLoop();
}

}  // namespace

MainWindowRunner MainWindowLauncher() { return runWin32MainWindow; }

}  // namespace brimforge
