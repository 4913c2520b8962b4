#pragma once

#include "host/menus/Menus.h"

using host::menus::MenuRef;

// The program's own menu item properties are stored under this creator.
inline constexpr OSType kMenuPropertyCreator = 0x74617273; // 'tars'

// The 4-byte property of a menu item stored under the program's creator and
// the tag; 0 for a null menu or when there is no such property.
UInt32 GetMenuItemLongProperty(MenuRef menu, UInt16 item, OSType tag);
