/*
 * Checks the text-building calls on one pointer that starts null and passes from step to step, so
 * that most calls must also replace the block left by the one before.
 */
#include "gameapi/gui/GUIString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GUIStringBuild, ConcatAppendAndPrintfMakeTheirTextInABlockOfTheirOwn)
{
    GUIString* s = nullptr;
    GUIString_Concat(nullptr, "Scroll", &s);
    EXPECT_STREQ(GUIString_Text(s), "Scroll");
    GUIString_Append(&s, "_Main");
    EXPECT_STREQ(GUIString_Text(s), "Scroll_Main");
    // Its own text on either side.
    GUIString_Concat(GUIString_Text(s), GUIString_Text(s), &s);
    EXPECT_STREQ(GUIString_Text(s), "Scroll_MainScroll_Main");
    // Two nulls join to an empty text, which still makes a block of length 0 and not a null
    // pointer.
    GUIString_Concat(nullptr, nullptr, &s);
    EXPECT_STREQ(GUIString_Text(s), "");
    EXPECT_EQ(GUIString_Length(s), 0u);

    GUIString_Printf(&s, "%s %d", "slot", 3);
    EXPECT_STREQ(GUIString_Text(s), "slot 3");
    const std::string longText(400, 'x');
    GUIString_Printf(&s, "%s", longText.c_str());
    EXPECT_EQ(GUIString_Length(s), 255u) << "cut to the 256-character buffer";
    GUIString_Free(&s);
    EXPECT_EQ(s, nullptr);
}

} // namespace
