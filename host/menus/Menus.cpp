/*
 * Keeps each menu as a heap record with a vector of items. Items are addressed by position from 1,
 * and the functions that take a single item go through Find, so a null menu or a wrong index gives
 * an error, 0, false or an empty string and changes nothing. Positions shift when earlier items
 * are deleted.
 */
#include "host/menus/Menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace host::menus {

struct Menu {
    struct Item {
        std::string text;
        UInt32 commandID = 0;
        bool enabled = true;
        char keyEquivalent = 0;
        std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    };
    UInt16 id = 0;
    std::string title;
    std::vector<Item> items;

    // Maps 1 to the first element; 0 and positions past the end give null. The pointer holds only
    // until items are added or removed.
    Item* Find(UInt16 index)
    {
        return index >= 1 && index <= items.size() ? &items[index - 1] : nullptr;
    }
};

MenuRef CreateMenu(UInt16 menuId, const std::string& title)
{
    MenuRef menu = new Menu;
    menu->id = menuId;
    menu->title = title;
    return menu;
}

void DisposeMenu(MenuRef menu)
{
    delete menu;
}

UInt16 AppendMenuItem(MenuRef menu, const std::string& text)
{
    // The last position must fit in 16 bits; 0 reports failure, and Find never accepts it as a
    // position.
    if (!menu || menu->items.size() >= 0xFFFF)
        return 0;
    menu->items.push_back(Menu::Item{text, 0, true, 0, {}});
    return UInt16(menu->items.size());
}

UInt16 CountMenuItems(MenuRef menu)
{
    return menu ? UInt16(menu->items.size()) : 0;
}

OSStatus SetMenuItemProperty(MenuRef menu, UInt16 item, OSType creator, OSType tag, const void* data, UInt32 size)
{
    Menu::Item* entry = menu ? menu->Find(item) : nullptr;
    if (!entry)
        return kMenuItemNotFound;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    // Replaces an earlier value under the same pair. Null data stores an empty value whatever the
    // size, and the property still counts as present.
    entry->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + (data ? size : 0));
    return 0;
}

OSStatus GetMenuItemProperty(MenuRef menu, UInt16 item, OSType creator, OSType tag, UInt32 bufferSize,
                             UInt32* actualSize, void* buffer)
{
    Menu::Item* entry = menu ? menu->Find(item) : nullptr;
    if (!entry)
        return kMenuItemNotFound;
    auto found = entry->properties.find({creator, tag});
    if (found == entry->properties.end())
        return kMenuPropertyNotFound;
    const std::vector<UInt8>& value = found->second;
    // Gives the full size even when the copy is cut: 8 stored bytes with a 4-byte buffer copy 4
    // and report 8. A null buffer just asks for the size.
    if (actualSize)
        *actualSize = UInt32(value.size());
    if (buffer)
        std::memcpy(buffer, value.data(), std::min<size_t>(bufferSize, value.size()));
    return 0;
}

OSStatus SetMenuItemCommandID(MenuRef menu, UInt16 item, UInt32 commandID)
{
    Menu::Item* entry = menu ? menu->Find(item) : nullptr;
    if (!entry)
        return kMenuItemNotFound;
    entry->commandID = commandID;
    return 0;
}

UInt32 GetMenuItemCommandID(MenuRef menu, UInt16 item)
{
    Menu::Item* entry = menu ? menu->Find(item) : nullptr;
    // An absent item and one without a command both give 0.
    return entry ? entry->commandID : 0;
}

static void SetCommandEnabled(MenuRef menu, UInt32 commandID, bool enabled)
{
    if (!menu)
        return;
    // Does not stop at the first match; command 0 matches the items that have none.
    for (Menu::Item& entry : menu->items)
        if (entry.commandID == commandID)
            entry.enabled = enabled;
}

void EnableMenuCommand(MenuRef menu, UInt32 commandID)
{
    SetCommandEnabled(menu, commandID, true);
}

void DisableMenuCommand(MenuRef menu, UInt32 commandID)
{
    SetCommandEnabled(menu, commandID, false);
}

bool IsMenuItemEnabled(MenuRef menu, UInt16 item)
{
    Menu::Item* entry = menu ? menu->Find(item) : nullptr;
    return entry && entry->enabled;
}

UInt16 GetMenuID(MenuRef menu)
{
    return menu != nullptr ? menu->id : 0;
}

std::string GetMenuItemText(MenuRef menu, UInt16 item)
{
    Menu::Item* entry = menu != nullptr ? menu->Find(item) : nullptr;
    return entry != nullptr ? entry->text : std::string();
}

void DeleteMenuItems(MenuRef menu, UInt16 first, UInt16 count)
{
    if (menu == nullptr || first < 1 || first > menu->items.size())
        return;
    size_t start = first - 1;
    // Clamped to the end: with 5 items, first 4 and count 10, start is 3 and end is 5, so items 4
    // and 5 go.
    size_t end = std::min(menu->items.size(), start + count);
    menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(start),
                      menu->items.begin() + static_cast<std::ptrdiff_t>(end));
}

void SetItemCmd(MenuRef menu, UInt16 item, char key)
{
    if (Menu::Item* entry = menu ? menu->Find(item) : nullptr)
        entry->keyEquivalent = key;
}

char GetItemCmd(MenuRef menu, UInt16 item)
{
    const Menu::Item* entry = menu ? menu->Find(item) : nullptr;
    return entry ? entry->keyEquivalent : 0;
}

} // namespace host::menus
