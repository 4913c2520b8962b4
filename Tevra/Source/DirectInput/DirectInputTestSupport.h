/*
 * Gives each test a fresh input environment: a settings file in a temporary folder, flushed events
 * and one active window. In between SetUp and TearDown a test pushes SDL events carrying the
 * window's id with Key, Motion or Button, then calls Drain, which pulls them through the Win32
 * layer and returns the messages. A process-wide flag decides what the device's front-process test
 * answers.
 */
#pragma once

// Test support of the DirectInput objects: a private settings store, an
// offscreen window of the Win32 layer and SDL events pushed at it.

#include "Pellum/CHWindow.h"
#include "Pellum/CWindowManager.h"
#include "Pellum/Win32Registry.h"
#include "Pellum/WinUser.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"
#include "host/events/EventLoop.h"
#include "host/fs/SpecialFolders.h"
#include "platform/foundation/settings/Registry.h"
#include "tools/testmain/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace ditest {

// The description of a virtual SDL joystick of the given counts.
inline SDL_VirtualJoystickDesc VirtualStickDesc(Uint16 vendor, Uint16 product, const char* name, int axes, int buttons,
                                                int hats)
{
    SDL_VirtualJoystickDesc desc{};
    // SDL refuses a description whose version field does not match, so this cannot stay zero.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = Uint16(axes);
    desc.nbuttons = Uint16(buttons);
    desc.nhats = Uint16(hats);
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    return desc;
}

inline LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcA(h, m, w, l);
}

// FrontTest reads this at each call, so a test can go to the background halfway by setting it
// false; SetUp sets it true again.
inline bool gInFront = true;
inline bool FrontTest()
{
    return gInFront;
}

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folders and driver are set before the registry file is opened and video starts, as SDL
        // picks its driver at initialisation.
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::filesystem::create_directories(temp_.path() / "config");
        ASSERT_EQ(OpenRegistryFile("Tevra Tests:Input.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        host::events::FlushEvents();
        ResetInputState();
        gInFront = true;
        Tevra::TvrDirectInputDevice::SetFrontProcessTest(FrontTest);
        // The class stays registered while windows come and go with each test, so it is registered
        // once per process.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.lpfnWndProc = WindowProc;
            wc.lpszClassName = "DirectInputTestWindow";
            RegisterClassExA(&wc);
            registered = true;
        }
        window_ = CreateWindowExA(0, "DirectInputTestWindow", "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        CWindowManager::Get().SetActiveWindow(WindowFromHandle(window_));
        // Messages from creating and activating the window are thrown away here, so they do not
        // show up in a test's own Drain.
        Drain();
    }
    void TearDown() override
    {
        DestroyWindow(window_);
        Drain();
        Tevra::TvrDirectInputDevice::SetFrontProcessTest(nullptr);
        // Saving is off just for Close and on again after it, since the shared registry outlives
        // this fixture.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
    }
    UInt32 WindowID() const { return SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(window_))); }
    // Hands every pushed event to the Win32 layer (hooks run on the way).
    static std::vector<MSG> Drain()
    {
        std::vector<MSG> out;
        MSG m;
        // PM_REMOVE is what lets the loop end: a message left in the queue would be found again.
        // Messages come back in the order they were taken and are not dispatched here.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            out.push_back(m);
        return out;
    }
    void Key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, bool repeat = false) const
    {
        // SDL_PushEvent copies the event into its queue, so a local is enough. A type other than
        // SDL_KEYDOWN counts as released.
        SDL_Event e{};
        e.type = type;
        e.key.windowID = WindowID();
        e.key.repeat = repeat ? 1 : 0;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    void Motion(int x, int y, int dx, int dy) const
    {
        // Position and movement are not checked against each other: a move of 5 to the right from
        // (10, 10) is Motion(15, 10, 5, 0).
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowID();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
    }
    void Button(Uint32 type, Uint8 button, Uint8 clicks = 1) const
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = WindowID();
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        // The fixed point (5, 6) lies inside the 100 by 100 window.
        e.button.x = 5;
        e.button.y = 6;
        SDL_PushEvent(&e);
    }

    ry::test::TempDir temp_;
    HWND window_ = nullptr;
};

} // namespace ditest
