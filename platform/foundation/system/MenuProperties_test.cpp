/*
 * Checks that GetMenuItemLongProperty finds a property stored under the program's creator and
 * answers 0 in the other cases.
 */
#include "platform/foundation/system/MenuProperties.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuProperties, ReadsTheProgramsOwnFourByteProperty)
{
    MenuRef menu = host::menus::CreateMenu(128, "File");
    const UInt16 item = host::menus::AppendMenuItem(menu, "Open");
    const OSType tag = 0x636d6420; // 'cmd '
    const UInt32 value = 0x12345678;
    ASSERT_EQ(host::menus::SetMenuItemProperty(menu, item, kMenuPropertyCreator, tag, &value, sizeof value), 0);
    // The same tag under another creator is not the program's.
    const UInt32 other = 7;
    ASSERT_EQ(host::menus::SetMenuItemProperty(menu, item, 0x6f746872, 0x78787878, &other, sizeof other), 0);

    EXPECT_EQ(GetMenuItemLongProperty(menu, item, tag), value);
    // This tag was stored only under the other creator, so the lookup must miss it.
    EXPECT_EQ(GetMenuItemLongProperty(menu, item, 0x78787878), 0u);
    // The menu has a single item, so the next number names none.
    EXPECT_EQ(GetMenuItemLongProperty(menu, item + 1, tag), 0u);
    EXPECT_EQ(GetMenuItemLongProperty(nullptr, item, tag), 0u);
    host::menus::DisposeMenu(menu);
}

} // namespace
