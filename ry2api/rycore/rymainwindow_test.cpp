/*
 * Exercises the window and shader-model code by writing its globals directly, with no Direct3D
 * object made. Fatal errors go to a capturing handler and stderr is captured to see what the
 * message boxes print. As the code under test keeps its state in globals, each test sets the
 * values it depends on, and some put them back afterwards. The creation test opens a real window
 * and reads it back through Pellum and SDL.
 */
#include "ry2api/rycore/rymainwindow.h"

#include "Pellum/CHWindow.h"
#include "Pellum/WinUser.h"
#include "ry2api/rycore/ryglobals.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfatalerror.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

namespace {

std::string gFatalText;
int gFatalCount;
// Returns normally, so the code after RyFatalError runs on and its results can be checked.
void CaptureFatal(const char* text)
{
    gFatalText = text;
    ++gFatalCount;
}

TEST(MainWindow, AspectClassOfTheDesktop)
{
    // 1366 x 768 is 1.7786, not exactly 16:9, and shows that the nearest shape wins. 800 x 0
    // covers the zero height, which would otherwise be divided by.
    struct Case {
        uint32_t width, height;
        int32_t shape;
    } const cases[] = {{1920, 1080, 1}, {1280, 1024, 0}, {1440, 900, 2}, {1366, 768, 1},
                       {1280, 800, 2},  {1024, 768, 0},  {800, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RyAspectClassOf(c.width, c.height), c.shape) << c.width << " x " << c.height;
}

struct ShaderCase {
    uint32_t vs, ps, vendor, device;
    // A forceShaderModel code, not a level: 14 is expected to give level 2, and 2 to give level 3.
    int32_t force;
    int32_t language;
    int32_t level;
    bool message;
};

class ShaderModel : public ::testing::TestWithParam<ShaderCase> {};

TEST_P(ShaderModel, LevelAndMinimumMessage)
{
    const ShaderCase& c = GetParam();
    RyFatalHandler previous = RySetFatalHandler(CaptureFatal);
    gFatalText.clear();
    gFatalCount = 0;
    // Both resets are needed: the check runs once per process, and it starts from the level
    // already stored.
    RyShaderModelChecked = 0;
    RyShaderModelLevel = 0;
    RyD3D.caps.VertexShaderVersion = c.vs;
    RyD3D.caps.PixelShaderVersion = c.ps;
    RyD3D.identifier.VendorId = c.vendor;
    RyD3D.identifier.DeviceId = c.device;
    RyEngineSettings.forceShaderModel = c.force;
    RyLangCurrent = c.language;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RyShaderModelCheck(), 1);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(RyShaderModelLevel, c.level);
    EXPECT_EQ(gFatalCount, c.message ? 1 : 0);
    if (c.message) {
        // Every case that expects a message uses language 2 or 9, and neither has a text of its
        // own, so the English one is looked for.
        EXPECT_NE(gFatalText.find("Sorry, but your machine is unable to run this game."), std::string::npos);
        EXPECT_NE(shown.find("Sorry, but your machine"), std::string::npos); // the box
    }
    // A second check returns at once.
    RyShaderModelLevel = 77;
    EXPECT_EQ(RyShaderModelCheck(), 1);
    // Detection cannot yield 77, so finding it intact shows that the level was not worked out
    // again.
    EXPECT_EQ(RyShaderModelLevel, 77);
    RyEngineSettings.forceShaderModel = 0;
    RyLangCurrent = 2;
    RySetFatalHandler(previous);
}

// The first three rows share one adapter whose pixel version 1.4 stops it at level 1: the message
// appears in languages 2 and 9, and code 14 avoids it. Later rows cover 3.0 shaders, a device held
// to 2, a forced level and adapters without usable shaders.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderModel,
    ::testing::Values(ShaderCase{0xFFFE0200, 0xFFFF0104, 0x10DE, 0x400, 0, 2, 1, true},
                      ShaderCase{0xFFFE0200, 0xFFFF0104, 0x10DE, 0x400, 0, 9, 1, true},
                      ShaderCase{0xFFFE0200, 0xFFFF0104, 0x10DE, 0x400, 14, 2, 2, false},
                      ShaderCase{0xFFFE0100, 0xFFFF0200, 0x1234, 0, 0, 2, 2, false},
                      ShaderCase{0xFFFE0300, 0xFFFF0300, 0x10DE, 0x400, 0, 2, 6, false},
                      ShaderCase{0xFFFE0300, 0xFFFF0300, 0x10DE, 0x311, 0, 2, 2, false},
                      ShaderCase{0xFFFE0200, 0xFFFF0200, 0x1234, 0, 0, 2, 2, false},
                      ShaderCase{0xFFFE0300, 0xFFFF0300, 0x10DE, 0x400, 2, 2, 3, false},
                      ShaderCase{0xFFFE0000, 0xFFFF0000, 0x8086, 0x2572, 0, 2, 2, false},
                      ShaderCase{0xFFFE0000, 0xFFFF0000, 0x1234, 0, 0, 2, 0, true}));

TEST(MainWindow, FatalErrorFramesAndCutsItsText)
{
    RyFatalHandler previous = RySetFatalHandler(CaptureFatal);
    testing::internal::CaptureStderr();
    RyFatalError(nullptr, "Failed to initialize DirectX");
    std::string shown = testing::internal::GetCapturedStderr();
    // The handler receives the text with a newline added on either side.
    EXPECT_EQ(gFatalText, "\nFailed to initialize DirectX\n");
    EXPECT_NE(shown.find("Failed to initialize DirectX"), std::string::npos);
    const std::string longText(5000, 'x');
    testing::internal::CaptureStderr();
    RyFatalError(nullptr, "%s", longText.c_str());
    shown = testing::internal::GetCapturedStderr();
    // One byte is left for the terminator, in the plain and in the framed text alike. The 5000
    // characters have to fill the buffer, so a much larger RY_FATAL_TEXT_BYTES would need a longer
    // string here.
    EXPECT_EQ(std::strlen(RyFatalErrorText), size_t(RY_FATAL_TEXT_BYTES - 1));
    EXPECT_EQ(std::strlen(RyFatalErrorFramed), size_t(RY_FATAL_TEXT_BYTES - 1));
    RySetFatalHandler(previous);
}

// -1 and -5 act only as signs: 20 is kept as it stands, while -5 gives (1050 - 768) / 2 = 141.
TEST(MainWindow, NegativePlacementCentresOnTheDesktop)
{
    RyD3D.displayMode.Width = 1680;
    RyD3D.displayMode.Height = 1050;
    RyEngineSettings.windowLeft = -1;
    RyEngineSettings.windowTop = 20;
    RyEngineSettings.windowWidth = 1024;
    RyEngineSettings.windowHeight = 768;
    int32_t left, top;
    RyMainWindowPlacement(&left, &top);
    EXPECT_EQ(left, 328);
    EXPECT_EQ(top, 20);
    RyEngineSettings.windowTop = -5;
    RyMainWindowPlacement(&left, &top);
    EXPECT_EQ(top, 141);
}

} // namespace

namespace {

// Needs a title that nothing else in the process has adopted. The mutex handle stays open after
// the window is destroyed, so this title remains taken for the rest of the run.
TEST(MainWindow, CreatesTheWindowAndGuardsAgainstASecondInstance)
{
    RyD3D.displayMode.Width = 1920;
    RyD3D.displayMode.Height = 1080;
    RyEngineSettings.windowLeft = -1;
    RyEngineSettings.windowTop = -1;
    RyEngineSettings.windowWidth = 640;
    RyEngineSettings.windowHeight = 480;
    std::snprintf(RyEngineState.title, sizeof RyEngineState.title, "%s", "Main window test");
    RyMainWindow = nullptr;
    const int32_t adoptions = RyWindowSetupCount;

    ASSERT_EQ(RyCreateMainWindow(nullptr, 0, 0), 1);
    ASSERT_NE(RyMainWindow, nullptr);
    EXPECT_EQ(RyMainWindowCreated, 1);
    EXPECT_EQ(RyWindowSetupCount, adoptions + 1);
    CHWindow* window = WindowFromHandle(RyMainWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window->native), "Main window test");
    EXPECT_EQ(window->windowLongs[GWL_WNDPROC] != 0, true);

    // The same title again: the guard finds the mutex and keeps the first window.
    HWND first = RyMainWindow;
    // The guard goes by the title, so even the window that is already adopted is refused.
    EXPECT_EQ(RyAdoptWindow(first, 0), 0);
    EXPECT_EQ(RyMainWindow, first);

    // A second creation with the same title is another instance: no message,
    // the first window stays the main window.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RyCreateMainWindow(nullptr, 0, 0), 0);
    // Both failure boxes contain this word. Its absence means that registration and creation went
    // through and the 0 came from the guard.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Failed!"), std::string::npos);
    EXPECT_EQ(RyMainWindow, first);

    DestroyWindow(first);
    // Cleared by hand so that later code does not meet the handle of a destroyed window.
    RyMainWindow = nullptr;
}

} // namespace
