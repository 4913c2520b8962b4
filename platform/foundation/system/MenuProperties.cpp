/*
 * Reads a four-byte menu item property from the host menu layer, turning any failure into 0.
 */
#include "platform/foundation/system/MenuProperties.h"

UInt32 GetMenuItemLongProperty(MenuRef menu, UInt16 item, OSType tag)
{
    if (!menu)
        return 0;
    UInt32 value = 0;
    UInt32 size = 0;
    if (host::menus::GetMenuItemProperty(menu, item, kMenuPropertyCreator, tag, sizeof value, &size, &value) != 0)
        return 0;
    return value;
}
