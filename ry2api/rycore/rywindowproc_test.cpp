/*
 * Sends messages straight to the window procedure with a null window and checks the return values
 * and the globals they change. Those globals outlive each test, so several tests put back what
 * they altered.
 */
#include "ry2api/rycore/rywindowproc.h"

#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/testdata/StartupDouble.h"

#include <gtest/gtest.h>

namespace {

LPARAM Size(uint32_t w, uint32_t h)
{
    // Packs the size as WM_SIZE does: width in the low word, height in the high one, so both must
    // fit 16 bits.
    return LPARAM((h << 16) | w);
}

TEST(WindowProc, SizeDetectsTheShapeOfWindowedDevices)
{
    RyD3D.presentParameters.Windowed = 1;
    const int32_t saved = RyEngineSettings.aspectRatio;
    RyEngineSettings.aspectRatio = 3;
    struct Case {
        uint32_t w, h;
        // The ratios are 1.6 for class 2, about 1.78 for class 1 and about 1.33 for class 0.
        int32_t shape;
    } const cases[] = {{1280, 800, 2}, {1920, 1080, 1}, {1024, 768, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RyWindowProc(nullptr, WM_SIZE, 0, Size(c.w, c.h)), 0);
        EXPECT_EQ(RyD3D.aspectClass, c.shape);
        EXPECT_EQ(RyScreenShape, c.shape);
        EXPECT_EQ(RyClientWidth, c.w);
        EXPECT_EQ(RyClientHeight, c.h);
    }
    RyEngineSettings.aspectRatio = 0; // not automatic: only stored
    RyWindowProc(nullptr, WM_SIZE, 0, Size(1920, 1080));
    // The detected class still follows the 16:9 size, while the shape stays at the configured 0.
    EXPECT_EQ(RyD3D.aspectClass, 1);
    EXPECT_EQ(RyScreenShape, 0);
    RyEngineSettings.aspectRatio = saved;
    RyD3D.presentParameters.Windowed = 0;
}

TEST(WindowProc, ActivationAndFocus)
{
    RyWindowProc(nullptr, WM_ACTIVATE, 0, 0);
    EXPECT_EQ(RyAppActive, 0u);
    // The high word is set as well, showing that only the low word decides.
    RyWindowProc(nullptr, WM_ACTIVATE, 0x10001, 0);
    EXPECT_EQ(RyAppActive, 1u);
    RyWindowProc(nullptr, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(RyAppActive, 0u);
    RyWindowProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(RyAppActive, 1u);
}

TEST(WindowProc, CloseSetsQuittingAndRequestsTheQuitTwice)
{
    // The quit counter is shared by the tests and must start at zero.
    ry::test::StartupDoubleReset();
    EXPECT_EQ(RyWindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(RyEngineQuitting.load(), 1);
    EXPECT_EQ(ry::test::StartupDouble().quitRequests, 2);
    RyEngineQuitting = 0;
}

TEST(WindowProc, SwallowedMessagesAnswerTheirOwnResults)
{
    struct Case {
        UINT message;
        LRESULT result;
    } const cases[] = {{WM_KEYDOWN, 0}, {WM_KEYUP, 0}, {WM_MOVE, 0}, {WM_MOUSEMOVE, 0},
                       {WM_DESTROY, 0}, {WM_SYSKEYDOWN, 1}, {0x219, 1}, {0x20, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(RyWindowProc(nullptr, c.message, 0, 0), c.result) << c.message;
}

} // namespace
