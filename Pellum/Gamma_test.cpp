/*
 * Checks that a gamma ramp set by the game reaches the display while its window is active, gives
 * way to the display's own ramp on focus loss and returns on focus gain. A fake backend keeps the
 * ramp in memory for inspection, and real SDL window events are pumped through PeekMessage to
 * drive the changes. The gamma state under test is process-wide, so the display's ramp is put back
 * before the backend goes away.
 */
#include "Pellum/CHWindow.h"
#include "Pellum/CWindowManager.h"
#include "Pellum/GdiObjects.h"
#include "host/display/Display.h"
#include "host/events/EventLoop.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One display whose gamma ramp the test reads back.
class GammaBackend : public host::display::DisplayBackend {
public:
    // Starts with the identity ramp, from 0 to 1, which is what the test expects to see again
    // after focus loss.
    GammaBackend()
    {
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = float(i) / 255.0f;
    }
    std::vector<uint32_t> GetDisplays() override { return {1}; }
    bool GetBounds(uint32_t, Rect& bounds) override
    {
        // Rect is ordered top, left, bottom, right, so this is 800 wide and 600 high, matching the
        // mode below.
        bounds = Rect{0, 0, 600, 800};
        return true;
    }
    std::vector<host::display::Mode> GetModes(uint32_t) override { return {{800, 600, 32, 60}}; }
    bool GetCurrentMode(uint32_t, host::display::Mode& mode) override
    {
        mode = {800, 600, 32, 60};
        return true;
    }
    bool Capture(uint32_t, bool) override { return true; }
    void ReleaseAll() override {}
    bool SwitchToMode(uint32_t, const host::display::Mode&) override { return true; }
    int GetGamma(uint32_t, host::display::GammaRamp& out) override
    {
        out = ramp;
        return 0;
    }
    int SetGamma(uint32_t, const host::display::GammaRamp& in) override
    {
        ramp = in;
        return 0;
    }
    bool Fade(double, float, float, bool) override { return true; }
    host::display::GammaRamp ramp;
};

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcA(h, m, w, l);
}

TEST(Gamma, OnlyWhileFocusedAndRoundTrips)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    GammaBackend backend;
    host::display::SetBackend(&backend);
    CDisplayManager::ResetForTesting();
    CDisplayManager::AddModule(2, new CDMModuleCG());
    const int16_t indices[7] = {45, 46, 47, 48, 49, 50, 51};
    ASSERT_EQ(CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 1008, indices), 0);

    WNDCLASSEXA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "GammaWindow";
    RegisterClassExA(&wc);
    HWND hWnd = CreateWindowExA(0, "GammaWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    // SetDeviceGammaRamp touches the display only when there is an active window; without this the
    // ramp would just be remembered.
    CWindowManager::Get().SetActiveWindow(WindowFromHandle(hWnd));

    std::vector<WORD> ramp(768), back(768);
    for (int i = 0; i < 768; ++i)
        ramp[i] = WORD((255 - i % 256) * 257);
    ASSERT_TRUE(SetDeviceGammaRamp(nullptr, ramp.data()));
    ASSERT_TRUE(GetDeviceGammaRamp(nullptr, back.data()));
    // One unit of tolerance is needed because words become floats and are truncated on the way
    // back. This reads the remembered ramp, so the backend is checked separately below.
    for (int i = 0; i < 768; ++i)
        EXPECT_LE(std::abs(int(back[i]) - int(ramp[i])), 1) << i;
    EXPECT_NEAR(backend.ramp.red[0], 1.0f, 1e-4);

    // Focus lost: the display's own ramp returns; regained: the game's again.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL names the window by id, so the event must carry the id of the real SDL window behind the
    // handle to be routed to it.
    e.window.windowID = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(hWnd)));
    SDL_PushEvent(&e);
    MSG m;
    // The loop body is empty because retrieving the messages is what processes the pending SDL
    // event.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_NEAR(backend.ramp.red[0], 0.0f, 1e-4);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_NEAR(backend.ramp.red[0], 1.0f, 1e-4);

    DestroyWindow(hWnd);
    // Puts the original ramp back while the backend still exists. Afterwards no ramp counts as
    // applied, so the exit handler has nothing to send to the destroyed local backend.
    Pellum_GammaFocusChanged(false);
    CDisplayManager::ResetForTesting();
    host::display::SetBackend(nullptr);
}

} // namespace
