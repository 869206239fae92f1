// The main window's main menu and the pop-up menu of its file list: every item's name,
// caption, tag, shortcut and command, for every view to build its menus from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brimforge {

class TMainForm;

namespace menus {

enum class Command {
    None,  // a submenu or a separator
    New,
    Open,
    Run,
    Exit,
    ReloadConfig,
    About,
    ChangeEncodeType,        // to the item's tag
    ChangeCompressionLevel,  // to the item's tag
    Delete,
    Replace,
    Extract,  // tag 0: every row; 1: the selected rows
};

enum class Shortcut { None, CtrlN, CtrlO, CtrlR, AltF4, Delete };

struct MenuItem {
    std::string_view name;        // "MenuRun"; views give their menu objects these names
    std::u16string_view caption;  // "&" marks the access key; empty for a separator
    Command command = Command::None;
    int32_t tag = 0;
    Shortcut shortcut = Shortcut::None;
    std::span<const MenuItem> submenu;  // the items of a submenu, else empty

    bool IsSeparator() const { return caption.empty(); }
};

// "ファイル(&F)", "設定(&S)" and "ヘルプ(&H)" with their items.
std::span<const MenuItem> MainMenu();
// The file list's pop-up menu: encode type, compression level, replace, delete.
std::span<const MenuItem> PopupListEdit();

// Calls the form's handler of the item; a submenu or a separator does nothing.
void RunMenuCommand(TMainForm& form, const MenuItem& item);

}  // namespace menus
}  // namespace brimforge
