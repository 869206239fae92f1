/*
 * Flattens the main menu and then the pop-up menu into one list of item pointers, and derives each
 * command id from an item's place in that list. Lookups go both ways over the same list, which is
 * filled once in the constructor, so ids stay fixed for the table's lifetime.
 */
#include "tool/window/win32/menu_commands.h"

#include <algorithm>
#include <span>

namespace brimforge::win32 {
namespace {

void collectCommands(std::span<const menus::MenuItem> items,
                     std::vector<const menus::MenuItem*>& commands) {
    for (const menus::MenuItem& item : items) {
        // A submenu contributes its children in place, depth first, and gets no id itself, even if
        // it carries a command.
        if (!item.submenu.empty()) {
            collectCommands(item.submenu, commands);
        } else if (item.command != menus::Command::None) {
            commands.push_back(&item);
        }
    }
}

std::u16string_view shortcutText(menus::Shortcut shortcut) {
    switch (shortcut) {
        case menus::Shortcut::None: return {};
        case menus::Shortcut::CtrlN: return u"Ctrl+N";
        case menus::Shortcut::CtrlO: return u"Ctrl+O";
        case menus::Shortcut::CtrlR: return u"Ctrl+R";
        case menus::Shortcut::AltF4: return u"Alt+F4";
        case menus::Shortcut::Delete: return u"Del";
    }
    return {};
}

}  // namespace

MenuCommandTable::MenuCommandTable() {
    collectCommands(menus::MainMenu(), commands_);
    collectCommands(menus::PopupListEdit(), commands_);
}

std::optional<uint16_t> MenuCommandTable::IdOf(const menus::MenuItem& item) const {
    // The search compares addresses, not contents, so a copy of a menu item has no id. An item at
    // index 2 gets 100 + 2 = 102.
    const auto found = std::find(commands_.begin(), commands_.end(), &item);
    if (found == commands_.end()) return std::nullopt;
    return static_cast<uint16_t>(kFirstCommandId + (found - commands_.begin()));
}

const menus::MenuItem* MenuCommandTable::ItemOf(uint16_t id) const {
    if (id < kFirstCommandId || static_cast<size_t>(id - kFirstCommandId) >= commands_.size()) return nullptr;
    return commands_[id - kFirstCommandId];
}

std::optional<uint16_t> MenuCommandTable::IdOfName(std::string_view name) const {
    for (const menus::MenuItem* item : commands_) {
        // The first match wins, so a name present in both menus yields the main menu's id.
        if (item->name == name) return IdOf(*item);
    }
    return std::nullopt;
}

std::vector<ShortcutBinding> MenuCommandTable::Shortcuts() const {
    std::vector<ShortcutBinding> bindings;
    for (const menus::MenuItem* item : commands_) {
        // The item comes from commands_ itself, so IdOf finds it and the dereference cannot meet
        // nullopt.
        if (item->shortcut != menus::Shortcut::None) bindings.push_back({item->shortcut, *IdOf(*item)});
    }
    return bindings;
}

std::u16string MenuItemText(const menus::MenuItem& item) {
    std::u16string text(item.caption);
    const std::u16string_view shortcut = shortcutText(item.shortcut);
    if (!shortcut.empty()) {
        text += u'\t';
        text += shortcut;
    }
    return text;
}

}  // namespace brimforge::win32
