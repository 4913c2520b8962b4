#pragma once

#include "host/cf/MacTypes.h"

#include <string>

// Menus as plain records: items with their text and properties tagged by
// (creator, tag), enough for the properties the program stores on its items.
namespace host::menus {

struct Menu;
typedef Menu* MenuRef;

inline constexpr OSStatus kMenuPropertyNotFound = -5603;
inline constexpr OSStatus kMenuItemNotFound = -5620;

MenuRef CreateMenu(UInt16 menuId, const std::string& title);
void DisposeMenu(MenuRef menu);
// Appends an item; its index (from 1).
UInt16 AppendMenuItem(MenuRef menu, const std::string& text);
UInt16 CountMenuItems(MenuRef menu);

OSStatus SetMenuItemProperty(MenuRef menu, UInt16 item, OSType creator, OSType tag, const void* data, UInt32 size);
// Copies at most bufferSize bytes; actualSize (optional) gets the stored size.
OSStatus GetMenuItemProperty(MenuRef menu, UInt16 item, OSType creator, OSType tag, UInt32 bufferSize,
                             UInt32* actualSize, void* buffer);

// Command IDs of items; items start enabled with command 0. Enabling or
// disabling a command affects every item of the menu that carries it.
OSStatus SetMenuItemCommandID(MenuRef menu, UInt16 item, UInt32 commandID);
UInt32 GetMenuItemCommandID(MenuRef menu, UInt16 item);
void EnableMenuCommand(MenuRef menu, UInt32 commandID);
void DisableMenuCommand(MenuRef menu, UInt32 commandID);
bool IsMenuItemEnabled(MenuRef menu, UInt16 item);

// The menu's ID (0 for null) and an item's text (empty when absent).
UInt16 GetMenuID(MenuRef menu);
std::string GetMenuItemText(MenuRef menu, UInt16 item);
// Removes count items from the first given on (1-based).
void DeleteMenuItems(MenuRef menu, UInt16 first, UInt16 count);

// The item's Command-key shortcut (0 none).
void SetItemCmd(MenuRef menu, UInt16 item, char key);
char GetItemCmd(MenuRef menu, UInt16 item);

} // namespace host::menus
