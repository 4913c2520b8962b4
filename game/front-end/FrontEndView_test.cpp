/*
 * Drives the display byte through the global save data into the global view, wide first and then
 * narrow, and puts both globals back at the end.
 */
#include "game/front-end/FrontEndView.h"

#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

namespace {

TEST(FrontEndViewTest, TheOptionsDisplayByteSetsTheAspectFactors)
{
    const FrontEndView savedView = gFrontEndView;
    uint8_t* const savedOptions = gSaveData.options;
    uint8_t options[24] = {};
    gSaveData.options = options;
    options[kOptionsDisplayByte] = 1;
    FrontEnd_ApplyDisplayByte();
    EXPECT_FLOAT_EQ(gFrontEndView.aspect[0], 0.65625f);
    EXPECT_FLOAT_EQ(gFrontEndView.aspect[1], 0.5625f);
    options[kOptionsDisplayByte] = 0;
    FrontEnd_ApplyDisplayByte();
    EXPECT_FLOAT_EQ(gFrontEndView.aspect[0], 0.75f);
    EXPECT_FLOAT_EQ(gFrontEndView.aspect[1], 0.75f);
    // Before the save data is set up the view stays narrow.
    gFrontEndView.aspect[0] = 0.0f;
    // The factor was zeroed just before, so 0.75 can only come from the call below.
    gSaveData.options = nullptr;
    FrontEnd_ApplyDisplayByte();
    EXPECT_FLOAT_EQ(gFrontEndView.aspect[0], 0.75f);
    // A null view must be ignored; returning without a crash is the whole check.
    FrontEndView_SetAspect(nullptr, 1);
    gSaveData.options = savedOptions;
    gFrontEndView = savedView;
}

} // namespace
