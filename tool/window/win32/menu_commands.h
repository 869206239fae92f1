// The command ids that the Win32 menus, the accelerator table and WM_COMMAND share: one id
// per menu item that runs a command, in the order of the main menu, then the pop-up menu.
// Free of <windows.h>, so that a test program outside the window can name the same commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/window/main_menus.h"

namespace brimforge::win32 {

// A key that runs a command while the window has the focus.
struct ShortcutBinding {
    menus::Shortcut shortcut;
    uint16_t commandId;
};

class MenuCommandTable {
public:
    // Ids start here; below it the dialog box ids (IDOK, IDCANCEL, ...) live.
    static constexpr uint16_t kFirstCommandId = 100;

    MenuCommandTable();

    // The item's id; nullopt for a submenu, a separator or an item of no menu of the window.
    std::optional<uint16_t> IdOf(const menus::MenuItem& item) const;
    // The item behind a WM_COMMAND id; null for an id that no menu item has.
    const menus::MenuItem* ItemOf(uint16_t id) const;
    // By the item's name ("MenuRun"), for those who drive the window from outside.
    std::optional<uint16_t> IdOfName(std::string_view name) const;

    // Every command that has a shortcut, each once.
    std::vector<ShortcutBinding> Shortcuts() const;

private:
    std::vector<const menus::MenuItem*> commands_;  // index + kFirstCommandId is the id
};

// How a menu shows an item: its caption and, after a tab, its shortcut ("新規作成(&N)\tCtrl+N").
std::u16string MenuItemText(const menus::MenuItem& item);

}  // namespace brimforge::win32
