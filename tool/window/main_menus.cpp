/*
 * Holds the menus as constant tables and turns a chosen item into a call on the form. Three small
 * builders fill in the fields that their kind of item leaves unused, and each item array stands
 * before the menu whose span points at it. A view walks MainMenu and PopupListEdit to make its own
 * menu objects, then hands the chosen item to RunMenuCommand, which picks the handler by command
 * and passes the tag where the handler takes one. The tables have static storage, so a view may
 * keep references to their items.
 */
#include "tool/window/main_menus.h"

#include <array>

#include "tool/window/main_form.h"

namespace brimforge::menus {
namespace {

// IsSeparator tests for an empty caption, so a separator must have none and every other item needs
// one.
constexpr MenuItem separator(std::string_view name) {
    return {name, u"", Command::None, 0, Shortcut::None, {}};
}

constexpr MenuItem command(std::string_view name, std::u16string_view caption, Command what,
                           int32_t tag = 0, Shortcut shortcut = Shortcut::None) {
    return {name, caption, what, tag, shortcut, {}};
}

// The span only refers to the items and copies nothing, so they must be an array that lives as
// long as the menu, like the tables below.
constexpr MenuItem submenu(std::string_view name, std::u16string_view caption,
                           std::span<const MenuItem> items) {
    return {name, caption, Command::None, 0, Shortcut::None, items};
}

constexpr std::array kFileItems{
    command("MenuNew", u"新規作成(&N)", Command::New, 0, Shortcut::CtrlN),
    command("MenuOpen", u"開く(&O)...", Command::Open, 0, Shortcut::CtrlO),
    command("MenuExtract", u"展開(&E)...", Command::Extract, 0),
    separator("MenuN1"),
    command("MenuRun", u"圧縮開始(&R)", Command::Run, 0, Shortcut::CtrlR),
    separator("MenuN2"),
    command("MenuExit", u"終了(&X)", Command::Exit, 0, Shortcut::AltF4),
};

constexpr std::array kSettingItems{
    command("MenuReloadConfig", u"設定再読み込み(&R)", Command::ReloadConfig),
};

constexpr std::array kHelpItems{
    command("MenuAbout", u"バージョン情報(&I)", Command::About),
};

constexpr std::array kMainMenu{
    submenu("MenuFile", u"ファイル(&F)", kFileItems),
    submenu("MenuSetting", u"設定(&S)", kSettingItems),
    submenu("MenuHelp", u"ヘルプ(&H)", kHelpItems),
};

// The tag, not the position in the table, is what MenuENCTChangeClick receives, so lines may
// change places but must keep their tags.
constexpr std::array kEncodeTypeItems{
    command("MenuENCTStore", u"無圧縮(&S)", Command::ChangeEncodeType, 0),
    command("MenuENCTQuenza", u"Quenza(&M)", Command::ChangeEncodeType, 1),
    command("MenuENCTFennick", u"Fennick(&C)", Command::ChangeEncodeType, 2),
    command("MenuENCTNot", u"Not(&N)", Command::ChangeEncodeType, 3),
};

constexpr std::array kCompressionLevelItems{
    command("MenuCMPLStore", u"無圧縮(&0)", Command::ChangeCompressionLevel, 0),
    command("MenuCMPLFastest", u"最速(&1)", Command::ChangeCompressionLevel, 1),
    command("MenuCMPLFast", u"速度重視(&2)", Command::ChangeCompressionLevel, 2),
    command("MenuCMPLNormal", u"標準(&3)", Command::ChangeCompressionLevel, 3),
    command("MenuCMPLSlow", u"圧縮重視(&4)", Command::ChangeCompressionLevel, 4),
    command("MenuCMPLMaximum", u"最高圧縮(&5)", Command::ChangeCompressionLevel, 5),
};

constexpr std::array kPopupListEdit{
    submenu("MenuENCTSelect", u"圧縮形式の選択(&E)", kEncodeTypeItems),
    submenu("MenuCMPLSelect", u"圧縮レベルの選択(&C)", kCompressionLevelItems),
    separator("MenuN3"),
    command("MenuReplace", u"置換(&P)...", Command::Replace),
    command("MenuExtractSelection", u"展開(&E)...", Command::Extract, 1),
    command("MenuDelete", u"削除(&D)", Command::Delete, 0, Shortcut::Delete),
};

}  // namespace

std::span<const MenuItem> MainMenu() { return kMainMenu; }

std::span<const MenuItem> PopupListEdit() { return kPopupListEdit; }

void RunMenuCommand(TMainForm& form, const MenuItem& item) {
    // Without a default case a compiler can point out a new Command that has no handler here.
    switch (item.command) {
        case Command::None: return;
        case Command::New: return form.MenuNewClick();
        case Command::Open: return form.MenuOpenClick();
        case Command::Run: return form.MenuRunClick();
        case Command::Exit: return form.MenuExitClick();
        case Command::ReloadConfig: return form.MenuReloadConfigClick();
        case Command::About: return form.MenuAboutClick();
        case Command::ChangeEncodeType: return form.MenuENCTChangeClick(item.tag);
        case Command::ChangeCompressionLevel: return form.MenuCMPLChangeClick(item.tag);
        case Command::Delete: return form.MenuDeleteClick();
        case Command::Replace: return form.MenuReplaceClick();
        case Command::Extract: return form.MenuExtractClick(item.tag);
    }
}

}  // namespace brimforge::menus
