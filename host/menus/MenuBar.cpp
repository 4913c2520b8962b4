/*
 * Builds menu bars from resource bytes and keeps the one in use. GetNewMBar reads the menu IDs and
 * ReadMenu turns each into a menu, both through a Reader that stops at the first short read.
 * SetMenuBar then hands the bar to this code, which disposes of it when another replaces it. The
 * lookups walk the current bar in menu and item order, so that order settles which match is found,
 * and without a bar they find nothing.
 */
#include "host/menus/MenuBar.h"

#include "host/rsrc/ResourceFile.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace host::menus {

namespace {

MenuBarHandle gBar = nullptr;
UInt32 gDrawCount = 0;

// Big-endian cursor over borrowed bytes. Once a read runs short, ok stays false and later reads
// give 0 or an empty string; at never passes the end, so size minus at cannot wrap.
struct Reader {
    const std::vector<uint8_t>& data;
    size_t at = 0;
    bool ok = true;

    uint32_t Take(size_t bytes)
    {
        if (!ok || data.size() - at < bytes) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < bytes; ++i)
            v = v << 8 | data[at++];
        return v;
    }
    std::string PString()
    {
        const uint32_t n = Take(1);
        if (!ok || data.size() - at < n) {
            ok = false;
            return {};
        }
        std::string s(data.begin() + long(at), data.begin() + long(at + n));
        at += n;
        return s;
    }
};

MenuRef ReadMenu(UInt16 id)
{
    const auto resource = rsrc::GetResource(rsrc::MakeType("MENU"), SInt16(id));
    if (!resource)
        return nullptr;
    Reader r{resource->data};
    // The fixed fields and the enable flags are skipped, so every item starts enabled.
    r.Take(2 + 2 + 2 + 2 + 2);
    r.Take(4);
    const std::string title = r.PString();
    if (!r.ok)
        return nullptr;
    MenuRef menu = CreateMenu(id, title);
    for (;;) {
        const std::string text = r.PString();
        // An empty string ends the list; a cut-off item also ends it, keeping the items before.
        if (!r.ok || text.empty())
            break;
        r.Take(1);
        const char key = char(r.Take(1));
        r.Take(2);
        if (!r.ok)
            break;
        const UInt16 item = AppendMenuItem(menu, text);
        SetItemCmd(menu, item, key);
    }
    if (const auto commands = rsrc::GetResource(rsrc::MakeType("MCMD"), SInt16(id))) {
        Reader c{commands->data};
        const uint32_t count = c.Take(2);
        for (uint32_t i = 1; i <= count && c.ok; ++i) {
            // Commands match items by position; extra ones find no item and are ignored.
            const uint32_t command = c.Take(4);
            if (c.ok)
                SetMenuItemCommandID(menu, UInt16(i), command);
        }
    }
    return menu;
}

void Dispose(MenuBarHandle bar)
{
    if (!bar)
        return;
    for (MenuRef m : bar->menus)
        DisposeMenu(m);
    delete bar;
}

} // namespace

MenuBarHandle GetNewMBar(SInt16 id)
{
    const auto resource = rsrc::GetResource(rsrc::MakeType("MBAR"), id);
    if (!resource)
        return nullptr;
    Reader r{resource->data};
    const uint32_t count = r.Take(2);
    auto* bar = new MenuBar;
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        const UInt16 menuID = UInt16(r.Take(2));
        if (!r.ok)
            break;
        if (MenuRef menu = ReadMenu(menuID))
            bar->menus.push_back(menu);
    }
    return bar;
}

void SetMenuBar(MenuBarHandle bar)
{
    // Setting the current bar again must not dispose of it.
    if (bar == gBar)
        return;
    Dispose(gBar);
    gBar = bar;
}

MenuBarHandle GetMenuBar()
{
    return gBar;
}

void ClearMenuBar()
{
    SetMenuBar(nullptr);
}

MenuRef GetMenuHandle(UInt16 menuID)
{
    if (!gBar)
        return nullptr;
    for (MenuRef m : gBar->menus)
        if (GetMenuID(m) == menuID)
            return m;
    return nullptr;
}

void DeleteMenu(UInt16 menuID)
{
    MenuRef menu = GetMenuHandle(menuID);
    if (!menu)
        return;
    // Erased before disposal, so the bar never holds a freed menu.
    gBar->menus.erase(std::find(gBar->menus.begin(), gBar->menus.end(), menu));
    DisposeMenu(menu);
}

OSStatus GetIndMenuItemWithCommandID(UInt32 commandID, UInt32 index, MenuRef* outMenu, UInt16* outItem)
{
    UInt32 seen = 0;
    // seen rises only on a match: with the command on item 2 of one menu and item 1 of the next,
    // index 2 gives the latter. Index 0 finds nothing.
    for (MenuRef m : gBar ? gBar->menus : std::vector<MenuRef>{})
        for (UInt16 i = 1; i <= CountMenuItems(m); ++i)
            if (GetMenuItemCommandID(m, i) == commandID && ++seen == index) {
                if (outMenu)
                    *outMenu = m;
                if (outItem)
                    *outItem = i;
                return noErr;
            }
    return kMenuItemNotFound;
}

void DrawMenuBar()
{
    ++gDrawCount;
}

UInt32 GetMenuBarDrawCount()
{
    return gDrawCount;
}

bool MenuKey(char key, MenuRef* outMenu, UInt16* outItem)
{
    if (!gBar || !key)
        return false;
    // toupper needs an unsigned value; a negative char would be undefined.
    const int wanted = std::toupper(static_cast<unsigned char>(key));
    for (MenuRef m : gBar->menus)
        for (UInt16 i = 1; i <= CountMenuItems(m); ++i) {
            const char shortcut = GetItemCmd(m, i);
            // A disabled item does not end the search, so a later enabled one with the same key is
            // found.
            if (shortcut && std::toupper(static_cast<unsigned char>(shortcut)) == wanted && IsMenuItemEnabled(m, i)) {
                *outMenu = m;
                *outItem = i;
                return true;
            }
        }
    return false;
}

} // namespace host::menus
