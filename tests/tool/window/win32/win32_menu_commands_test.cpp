// The command ids that the Win32 window's menus, accelerator table and WM_COMMAND share.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "tool/window/main_menus.h"
#include "tool/window/win32/menu_commands.h"

namespace brimforge::win32 {
namespace {

using menus::Command;
using menus::MenuItem;
using menus::Shortcut;

// Checks the command id table against both menu trees, in both directions, along with the
// shortcuts and the item texts. The helpers flatten the trees, each parent before its submenu,
// into pointers to the menus' own items. The tests can therefore find an item by name and compare
// its address with what the table returns.
void collect(std::span<const MenuItem> items, std::vector<const MenuItem*>& all) {
    for (const MenuItem& item : items) {
        all.push_back(&item);
        collect(item.submenu, all);
    }
}

// Every item of both menus, submenus and separators included.
std::vector<const MenuItem*> allItems() {
    std::vector<const MenuItem*> all;
    collect(menus::MainMenu(), all);
    collect(menus::PopupListEdit(), all);
    return all;
}

const MenuItem& itemNamed(std::string_view name) {
    for (const MenuItem* item : allItems()) {
        if (item->name == name) return *item;
    }
    // A misspelt name ends the test with that name in the exception instead of handing back a null
    // item.
    throw std::out_of_range(std::string(name));
}

TEST(Win32MenuCommands, EveryCommandHasItsOwnIdAndTheIdLeadsBackToIt) {
    const MenuCommandTable table;
    std::set<uint16_t> ids;
    for (const MenuItem* item : allItems()) {
        const auto id = table.IdOf(*item);
        if (item->command == Command::None) {
            // Items without a command must have no id, and the checks below would dereference an
            // empty one.
            EXPECT_FALSE(id) << item->name;
            continue;
        }
        ASSERT_TRUE(id) << item->name;
        // Below the first id lie the dialog buttons' ids, which a menu must not send.
        EXPECT_GE(*id, MenuCommandTable::kFirstCommandId) << item->name;
        // The insert reports false when an earlier item already took this id.
        EXPECT_TRUE(ids.insert(*id).second) << item->name << " shares id " << *id;
        // Compares addresses, so an equal copy of the item would not pass.
        EXPECT_EQ(table.ItemOf(*id), item);
    }
    // Stops here on an empty set, whose rbegin must not be dereferenced below.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(table.ItemOf(0), nullptr);
    // The set is sorted, so its last element is the highest id and the one after it belongs to no
    // item.
    EXPECT_EQ(table.ItemOf(static_cast<uint16_t>(*ids.rbegin() + 1)), nullptr);
}

TEST(Win32MenuCommands, NamesFindCommandsButNotSubmenus) {
    const MenuCommandTable table;
    const auto run = table.IdOfName("MenuRun");
    ASSERT_TRUE(run);
    EXPECT_EQ(table.ItemOf(*run)->command, Command::Run);
    EXPECT_FALSE(table.IdOfName("MenuFile"));
    EXPECT_FALSE(table.IdOfName("MenuN3"));
    EXPECT_FALSE(table.IdOfName("NoSuchItem"));
}

TEST(Win32MenuCommands, ShortcutsAreBoundOnceEachToTheirCommand) {
    const MenuCommandTable table;
    const std::vector<std::pair<std::string_view, Shortcut>> expected{
        {"MenuNew", Shortcut::CtrlN}, {"MenuOpen", Shortcut::CtrlO}, {"MenuRun", Shortcut::CtrlR},
        {"MenuExit", Shortcut::AltF4}, {"MenuDelete", Shortcut::Delete}};
    const std::vector<ShortcutBinding> bindings = table.Shortcuts();
    // With the sizes equal and each of the five pairs found exactly once, there is no room for an
    // extra binding.
    ASSERT_EQ(bindings.size(), expected.size());
    for (const auto& [name, shortcut] : expected) {
        const auto bound = std::count_if(bindings.begin(), bindings.end(), [&](const ShortcutBinding& b) {
            // IdOf gives an optional; an empty one equals no commandId, so an item without an id
            // counts as unbound.
            return b.shortcut == shortcut && b.commandId == table.IdOf(itemNamed(name));
        });
        EXPECT_EQ(bound, 1) << name;
    }
}

TEST(Win32MenuCommands, ItemTextShowsTheShortcutAfterATab) {
    const struct {
        std::string_view item;
        std::u16string_view text;
    } cases[] = {
        {"MenuNew", u"新規作成(&N)\tCtrl+N"},
        {"MenuRun", u"圧縮開始(&R)\tCtrl+R"},
        {"MenuExit", u"終了(&X)\tAlt+F4"},
        {"MenuDelete", u"削除(&D)\tDel"},
        {"MenuAbout", u"バージョン情報(&I)"},
        {"MenuENCTSelect", u"圧縮形式の選択(&E)"},
    };
    // The last two cases have no shortcut, and their text must end without a tab.
    for (const auto& c : cases) EXPECT_EQ(MenuItemText(itemNamed(c.item)), c.text) << c.item;
}

}  // namespace
}  // namespace brimforge::win32
