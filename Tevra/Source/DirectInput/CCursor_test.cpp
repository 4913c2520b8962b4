#include "Tevra/Source/DirectInput/CCursor.h"

#include "Tevra/Source/DirectInput/CursorControl.h"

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

// Whether the video driver the tests run on makes colour cursors at all.
bool DriverMakesCursors()
{
    SDL_Surface* probe = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* cursor = probe ? SDL_CreateColorCursor(probe, 0, 0) : nullptr;
    SDL_FreeSurface(probe);
    if (!cursor)
        return false;
    SDL_FreeCursor(cursor);
    return true;
}

TEST_F(CursorTest, TheImageGlueKeepsThePixelsAndTheCursorIsMadeOfThem)
{
    image.GetImageBuffer()->SetPixel(0, 0, 0xFF112233); // opaque
    image.GetImageBuffer()->SetPixel(2, 1, 0x80336699); // half transparent
    image.GetImageBuffer()->SetPixel(3, 1, 0x00FFFFFF); // transparent
    CGImageRef picture = image.CreateCGImage();
    ASSERT_NE(picture, nullptr);
    SDL_Surface* surface = MakeNSImageFromCGImage(picture);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 8);
    EXPECT_EQ(surface->h, 8);
    auto pixel = [surface](int x, int y) {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    };
    EXPECT_EQ(pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(pixel(2, 1), 0x80336699u);
    EXPECT_EQ(pixel(3, 1), 0x00FFFFFFu);
    SDL_FreeSurface(surface);

    SDL_Cursor* cursor = MakeNSCursorFromCGImage(picture, 1.0f, 2.0f);
    EXPECT_EQ(cursor != nullptr, DriverMakesCursors());
    if (cursor)
        SDL_FreeCursor(cursor);
    CGImageRelease(picture);
    EXPECT_EQ(MakeNSImageFromCGImage(nullptr), nullptr);
    EXPECT_EQ(MakeNSCursorFromCGImage(nullptr, 0.0f, 0.0f), nullptr);

    const float hotSpot[2] = {1, 1};
    CCursor whole(image, hotSpot, nullptr);
    EXPECT_EQ(whole.HasCursor(), DriverMakesCursors());
}

} // namespace
