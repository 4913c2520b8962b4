#pragma once

// The menu bar: menus read from the bundle's resources, the bar in use, and
// the Command-key shortcuts of its items. There is no bar drawn on screen
// here; a key press with the Command key finds the item it stands for.
//
// Resources: 'MBAR' (a 16-bit count and the menu IDs), 'MENU' (the classic
// layout: ID, width, height, definition ID, filler, 32-bit enable flags,
// the title and the items, each a Pascal string, icon, key equivalent, mark
// and style bytes, ended by an empty string) and 'MCMD' of the same ID (a
// 16-bit count and one 32-bit command ID per item, in item order).

#include "host/menus/Menus.h"

#include <vector>

namespace host::menus {

struct MenuBar {
    std::vector<MenuRef> menus;
};
using MenuBarHandle = MenuBar*;

// The menus of 'MBAR' id along the resource chain; null when it is missing.
// A 'MENU' that is missing or malformed is left out.
MenuBarHandle GetNewMBar(SInt16 id);
// Makes the bar current (owned by the menu manager from now on).
void SetMenuBar(MenuBarHandle bar);
MenuBarHandle GetMenuBar();
// Removes and disposes of the current bar.
void ClearMenuBar();
// The current bar's menu of that ID; null when absent.
MenuRef GetMenuHandle(UInt16 menuID);
// Removes the menu from the current bar and disposes of it.
void DeleteMenu(UInt16 menuID);
// The index-th (from 1) item of the current bar with the command; noErr with
// its menu and item, else kMenuItemNotFound.
OSStatus GetIndMenuItemWithCommandID(UInt32 commandID, UInt32 index, MenuRef* outMenu, UInt16* outItem);
// Counts the redraws asked for.
void DrawMenuBar();
UInt32 GetMenuBarDrawCount();
// The enabled item of the current bar whose shortcut is the key (letters
// compared without case); true with its menu and item.
bool MenuKey(char key, MenuRef* outMenu, UInt16* outItem);

} // namespace host::menus
