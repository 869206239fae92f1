/*
 * Turns the shared menu data into system menus and an accelerator table, taking the ids from
 * MenuCommandTable so that a menu click and its shortcut send the same command. Handles stay in
 * owning wrappers while a menu is being built, so an exception halfway destroys what exists so
 * far.
 */
#include "tool/window/win32/win32_menus.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/windows/windows_text.h"

namespace brimforge::win32 {
namespace {

ACCEL acceleratorOf(const ShortcutBinding& binding) {
    ACCEL accel{};
    // With FVIRTKEY the key field is a virtual-key code; for letters that equals the uppercase
    // character, hence 'N' with FCONTROL for Ctrl+N.
    accel.fVirt = FVIRTKEY;
    accel.cmd = binding.commandId;
    switch (binding.shortcut) {
        case menus::Shortcut::None: break;
        case menus::Shortcut::CtrlN: accel.fVirt |= FCONTROL; accel.key = 'N'; break;
        case menus::Shortcut::CtrlO: accel.fVirt |= FCONTROL; accel.key = 'O'; break;
        case menus::Shortcut::CtrlR: accel.fVirt |= FCONTROL; accel.key = 'R'; break;
        case menus::Shortcut::AltF4: accel.fVirt |= FALT; accel.key = VK_F4; break;
        case menus::Shortcut::Delete: accel.key = VK_DELETE; break;
    }
    return accel;
}

MenuHandle checked(HMENU menu) {
    if (menu == nullptr) throw std::runtime_error("the system cannot create a menu");
    return MenuHandle(menu);
}

void appendItems(HMENU menu, std::span<const menus::MenuItem> items, const MenuCommandTable& commands) {
    for (const menus::MenuItem& item : items) {
        if (item.IsSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::wstring wideText = lumbra::platform::windows::wideFromUtf16(MenuItemText(item));
        if (!item.submenu.empty()) {
            MenuHandle submenu = checked(CreatePopupMenu());
            // The submenu is filled before it is attached, and nested submenus recurse the same
            // way.
            appendItems(submenu.get(), item.submenu, commands);
            // From here on the parent menu owns the submenu.
            if (AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu.get()),
                            wideText.c_str())) {
                // Destroying a menu also destroys its attached submenus, so keeping ownership here
                // would free the handle twice. If the append fails, the wrapper still owns the
                // submenu and destroys it.
                submenu.release();
            }
            continue;
        }
        // An item without a command gets id 0, which lies below kFirstCommandId and which ItemOf
        // answers with null.
        AppendMenuW(menu, MF_STRING, commands.IdOf(item).value_or(0), wideText.c_str());
    }
}

}  // namespace

MenuHandle CreateMenuBar(std::span<const menus::MenuItem> items, const MenuCommandTable& commands) {
    MenuHandle bar = checked(CreateMenu());
    appendItems(bar.get(), items, commands);
    return bar;
}

MenuHandle CreatePopupMenuOf(std::span<const menus::MenuItem> items, const MenuCommandTable& commands) {
    MenuHandle popup = checked(CreatePopupMenu());
    appendItems(popup.get(), items, commands);
    return popup;
}

AcceleratorHandle CreateAcceleratorTable(const MenuCommandTable& commands) {
    std::vector<ACCEL> accelerators;
    for (const ShortcutBinding& binding : commands.Shortcuts()) accelerators.push_back(acceleratorOf(binding));
    // The system copies the entries, so the vector may go away when the function returns.
    HACCEL table = CreateAcceleratorTableW(accelerators.data(), static_cast<int>(accelerators.size()));
    if (table == nullptr) throw std::runtime_error("the system cannot create the accelerator table");
    return AcceleratorHandle(table);
}

}  // namespace brimforge::win32
