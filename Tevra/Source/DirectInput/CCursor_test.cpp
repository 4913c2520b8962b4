#include "Tevra/Source/DirectInput/CCursor.h"

#include "platform/media/images/CImage.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        const Rect bounds = {0, 0, 8, 8};
        ASSERT_EQ(image.Create(bounds, 32), 0);
        image.FillWithColour(1.0f, 0.0f, 0.0f, 1.0f);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    CImage image{0, 0, 32, 1};
};

TEST_F(CursorTest, ARegionOutsideTheImageMakesNoCursorAndItsCallsDoNothing)
{
    const float hotSpot[2] = {1, 1};
    const float region[4] = {4, 4, 8, 8};
    CCursor cursor(image, hotSpot, region);
    EXPECT_FALSE(cursor.HasCursor());
    SDL_Cursor* before = SDL_GetCursor();
    cursor.Set();
    cursor.Hide();
    EXPECT_EQ(SDL_GetCursor(), before);
}

} // namespace
