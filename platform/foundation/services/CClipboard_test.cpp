/*
 * Checks which flavor GetText prefers and how it decodes plain text. The clipboard is shared by
 * the whole system, so each test clears it before putting anything on it.
 */
#include "platform/foundation/services/CClipboard.h"

#include <gtest/gtest.h>

namespace {

constexpr OSType kText = 0x54455854;     // 'TEXT'
constexpr OSType kUnicode = 0x75747874;  // 'utxt'

std::string Text(const CString& s)
{
    return s.GetStdString(kCFStringEncodingUTF8);
}

TEST(CClipboard, PrefersUnicodeText)
{
    CClipboard clipboard;
    clipboard.Clear();
    EXPECT_TRUE(clipboard.GetText().IsEmpty());

    clipboard.PutFlavor(kText, 5, "plain");
    EXPECT_EQ(Text(clipboard.GetText()), "plain");

    const char16_t wide[] = u"caf\u00e9 \u2603";
    // The size leaves out the terminator: 7 units take 14 bytes, and 12 are put.
    clipboard.PutFlavor(kUnicode, sizeof wide - 2, wide);  // without clearing: adds the flavor
    EXPECT_EQ(Text(clipboard.GetText()), "caf\u00e9 \u2603");

    clipboard.Clear();
    EXPECT_TRUE(clipboard.GetText().IsEmpty());
    EXPECT_EQ(clipboard.PutFlavor(kText, 3, nullptr), -50);
}

TEST(CClipboard, TextFlavorUsesTheDefaultEncoding)
{
    CClipboard clipboard;
    clipboard.Clear();
    // The same byte is a yen sign in Latin-1, so getting a bullet back shows which encoding was
    // used.
    const char macRoman[] = {'\xA5', 'x'};  // Mac Roman bullet
    clipboard.PutFlavor(kText, 2, macRoman);
    EXPECT_EQ(Text(clipboard.GetText()), "\u2022x");
    clipboard.Clear();
}

} // namespace
