/*
 * Runs the cursor and font calls against a live SDL video subsystem on the offscreen driver. The
 * fixture brings video up before each test and shuts it down afterwards. The tests call the
 * functions and read cursor state back through SDL's own queries, so that state lives in SDL and
 * not in the fixture.
 */
#include "Tevra/Source/DirectInput/CursorControl.h"

#include "platform/foundation/strings/CString.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CursorControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver name is set before video starts, because SDL reads it during initialisation.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    }
    void TearDown() override
    {
        // The cursor goes back to visible while video is still running, so a test that hid it does
        // not pass that state on.
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_F(CursorControl, HidingAndShowingTheCursor)
{
    ApplyCursorMode();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    ShowSystemCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    HideSystemCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(CursorControl, DecouplingFollowsRelativeMouseMode)
{
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr);
    AssociateMouseAndCursor(false);
    // The mode is saved before coupling again, because only the probe below tells whether true was
    // to be expected.
    const SDL_bool decoupled = SDL_GetRelativeMouseMode();
    AssociateMouseAndCursor(true);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    // Where the video driver offers relative mode, decoupling turns it on.
    if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        EXPECT_EQ(decoupled, SDL_TRUE);
    }
    SDL_DestroyWindow(window);
}

TEST_F(CursorControl, APointOutsideEveryDisplayLeavesTheCursor)
{
    int x0 = 0, y0 = 0;
    SDL_GetGlobalMouseState(&x0, &y0);
    WarpCursorTo(Point{-20000, -20000});
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
}

TEST_F(CursorControl, FontMetricsOfAnInstalledFontAndOfAMissingOne)
{
    // The checked outputs start at values that fail their checks, so one left unwritten is
    // noticed: descender starts at 1 and must end below 0.
    float xHeight = -1, ascender = -1, descender = 1, leading = -1;
    ASSERT_TRUE(GetNSFontMetrics(CString("DejaVu Sans"), 12.0f, &xHeight, &ascender, &descender, &leading));
    EXPECT_GT(xHeight, 0.0f);
    EXPECT_GT(ascender, xHeight);
    EXPECT_LT(descender, 0.0f);
    float a = 7, b = 7, c = 7, d = 7;
    EXPECT_FALSE(GetNSFontMetrics(CString("Nonexistent Typeface"), 12.0f, &a, &b, &c, &d));
    EXPECT_EQ(a, 7.0f);
    EXPECT_EQ(d, 7.0f);
    EXPECT_TRUE(GetNSFontMetrics(CString("Nonexistent Typeface"), 12.0f, nullptr, &b, &c, &d));
    EXPECT_EQ(NewAutoreleasePool(), nullptr);
    ReleaseAutoreleasePool(nullptr);
}

} // namespace
