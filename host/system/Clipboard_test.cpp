/*
 * Runs the clipboard through clear, put, replace and get, relying on the headless store, so both
 * flavors must come back without a display.
 */
#include "host/system/Clipboard.h"

#include <gtest/gtest.h>

namespace host::system {
namespace {

TEST(Clipboard, HeadlessStoreKeepsFlavors)
{
    ClearClipboard();
    std::vector<uint8_t> bytes;
    // Clearing first makes this miss independent of whatever the process stored earlier.
    EXPECT_FALSE(GetClipboardFlavor(kFlavorText, bytes));

    PutClipboardFlavor(kFlavorText, "abc", 3);
    const uint8_t utf16[] = {'h', 0, 'i', 0};
    PutClipboardFlavor(kFlavorUnicodeText, utf16, sizeof utf16);
    ASSERT_TRUE(GetClipboardFlavor(kFlavorText, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
    ASSERT_TRUE(GetClipboardFlavor(kFlavorUnicodeText, bytes));
    // Two UTF-16 units of two bytes each.
    EXPECT_EQ(bytes.size(), 4u);

    PutClipboardFlavor(kFlavorText, "z", 1);  // replaces that flavor only
    ASSERT_TRUE(GetClipboardFlavor(kFlavorText, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'z'}));
    EXPECT_TRUE(GetClipboardFlavor(kFlavorUnicodeText, bytes));

    ClearClipboard();
    EXPECT_FALSE(GetClipboardFlavor(kFlavorUnicodeText, bytes));
}

} // namespace
} // namespace host::system
