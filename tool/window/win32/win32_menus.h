// The window's menus and its accelerator table, built from the menu data that every view
// shares, with the command ids of MenuCommandTable.
#pragma once

#include <span>

#include "tool/window/main_menus.h"
#include "tool/window/win32/menu_commands.h"
#include "tool/window/win32/win32_handles.h"

namespace brimforge::win32 {

// A menu bar of the items (each a submenu); throws std::runtime_error when the system refuses.
MenuHandle CreateMenuBar(std::span<const menus::MenuItem> items, const MenuCommandTable& commands);
// A pop-up menu of the items, for TrackPopupMenu.
MenuHandle CreatePopupMenuOf(std::span<const menus::MenuItem> items, const MenuCommandTable& commands);
// The shortcuts of every command as the system's accelerator table.
AcceleratorHandle CreateAcceleratorTable(const MenuCommandTable& commands);

}  // namespace brimforge::win32
