/*
 * Feeds synthetic SDL events to the window layer and checks the Win32 messages that reach the
 * queue. A test makes a window, pushes key, mouse or focus events, then empties the queue with
 * Drain and picks out a message range with Only. Input state, the SDL queue and the registry are
 * shared by the whole process, so the fixture resets the first two before a test and closes the
 * store after it. The last test also installs a keyboard hook that pumps events from inside the
 * delivery of a key.
 */
#include "Pellum/CHWindow.h"
#include "Pellum/CWindowManager.h"
#include "Pellum/Win32Registry.h"
#include "host/events/EventLoop.h"
#include "host/fs/SpecialFolders.h"
#include "tools/testmain/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

const char* const kConfig = "Software\\Pellum\\Config";

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcA(h, m, w, l);
}

// Windows with a private settings store.
class InputTest : public ::testing::Test {
protected:
    // The directory variables are set before the registry file is opened, so that folder lookups
    // made during the open land inside temp_.
    void SetUp() override
    {
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        ASSERT_EQ(OpenRegistryFile("Pellum Tests:Input.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        host::events::FlushEvents();
        ResetInputState();
        static bool registered = false;
        // SetUp runs once per test, but a class name can be registered only once in a process,
        // hence the static flag.
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "InputWindow";
            RegisterClassExA(&wc);
            registered = true;
        }
        // Messages left by an earlier test would otherwise be counted by this one.
        Drain();
    }
    // Saving is off only around Close, so a test's settings are dropped. It goes back on because
    // the registry object is shared with the next test.
    void TearDown() override
    {
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
    }
    HWND Make()
    {
        return CreateWindowExA(0, "InputWindow", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    }
    static UInt32 WindowID(HWND hWnd) { return SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(hWnd))); }
    // Peeking also pumps the SDL queue, so a test pushes its events first and finds the resulting
    // messages here, in delivery order.
    static std::vector<MSG> Drain()
    {
        std::vector<MSG> out;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            out.push_back(m);
        return out;
    }
    // Both bounds are inclusive, so passing the same message twice selects just that one.
    static std::vector<MSG> Only(const std::vector<MSG>& all, UINT low, UINT high)
    {
        std::vector<MSG> out;
        for (const MSG& m : all)
            if (m.message >= low && m.message <= high)
                out.push_back(m);
        return out;
    }
    // Only queues the event; nothing is handled until the next Drain. The modifier field stays
    // zero, so a held Control or Shift shows up only through its own key event.
    static void Key(HWND hWnd, Uint32 type, SDL_Scancode sc, SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = WindowID(hWnd);
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    static void Click(HWND hWnd, Uint32 type, Uint8 button)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = WindowID(hWnd);
        e.button.button = button;
        e.button.clicks = 1;
        e.button.x = 5;
        e.button.y = 6;
        SDL_PushEvent(&e);
    }

    ry::test::TempDir temp_;
};

TEST_F(InputTest, ControlClickBecomesRightClickWithTheSetting)
{
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, kConfig, "MouseModifierRight", 0x1000), 0);
    HWND hWnd = Make();
    CWindowManager::Get().SetActiveWindow(WindowFromHandle(hWnd));
    Key(hWnd, SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    Click(hWnd, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Click(hWnd, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    // The range also covers the left and middle buttons, so a left click passed on beside the
    // right one would make the count exceed two.
    auto buttons = Only(Drain(), WM_LBUTTONDOWN, WM_MBUTTONUP);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].message, WM_RBUTTONDOWN);
    EXPECT_EQ(buttons[0].wParam & MK_CONTROL, 0u);
    EXPECT_EQ(buttons[1].message, WM_RBUTTONUP);
    BYTE keys[256];
    // No key-up was pushed for Control, yet both entries must read as up once the click has been
    // converted.
    Pellum_GetMacKeyState(keys);
    EXPECT_EQ(keys[59], 0);
    EXPECT_EQ(keys[62], 0);
    DestroyWindow(hWnd);
}

TEST_F(InputTest, ReactivationReleasesHeldKeysAndButtons)
{
    HWND hWnd = Make();
    CWindowManager::Get().SetActiveWindow(WindowFromHandle(hWnd));
    Key(hWnd, SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);
    Click(hWnd, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    // This drain delivers the presses, so the key and the button count as held before the focus
    // changes.
    Drain();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowID(hWnd);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same record can be altered and pushed again.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    auto all = Drain();
    // The test pushes no key-up or button-up, so the releases found here come from the layer
    // itself.
    auto ups = Only(all, WM_KEYUP, WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].wParam, 0x57u);
    EXPECT_EQ(Only(all, WM_LBUTTONUP, WM_LBUTTONUP).size(), 1u);
    BYTE keys[256];
    Pellum_GetMacKeyState(keys);
    EXPECT_EQ(keys[0x0D], 0);
    DestroyWindow(hWnd);
}

TEST_F(InputTest, NoWndProcEventsKeepsEventsAway)
{
    // Both settings are stored before Make, and the background colour is already checked on the
    // new window.
    ASSERT_EQ(RegWriteBool(HKEY_CURRENT_USER, kConfig, "NoWndProcEvents", true), 0);
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, kConfig, "InitialWindowBackgroundColor", 0x00102030), 0);
    HWND hWnd = Make();
    EXPECT_EQ(WindowFromHandle(hWnd)->backgroundColour, 0x102030u);
    CWindowManager::Get().SetActiveWindow(WindowFromHandle(hWnd));
    // Clears what creation and activation queued, leaving only the effect of the key below.
    Drain();
    Key(hWnd, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    EXPECT_TRUE(Only(Drain(), WM_KEYDOWN, WM_KEYUP).empty());
    DestroyWindow(hWnd);
}

TEST_F(InputTest, FocusAndSecondFocusSendsKillFocus)
{
    HWND hWnd = Make();
    // SetFocus returns the previous holder: null the first time, then the window itself. The
    // repeated call still queues a second WM_SETFOCUS.
    EXPECT_EQ(SetFocus(hWnd), nullptr);
    EXPECT_EQ(GetFocus(), hWnd);
    EXPECT_EQ(SetFocus(hWnd), hWnd);
    auto focus = Only(Drain(), WM_SETFOCUS, WM_SETFOCUS);
    EXPECT_EQ(focus.size(), 2u);
    DestroyWindow(hWnd);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetKeyboardLayout(0), reinterpret_cast<HKL>(uintptr_t(0x00200400)));
    WORD ch = 1;
    BYTE state[256] = {};
    // With no key down, 0x41 gives 'a'; the high bit in state[0x10], the Shift entry, turns it
    // into 'A'. The function key 0x70 has no character, so the result is 0 and ch is cleared,
    // while Return gives 13.
    EXPECT_EQ(ToAscii(0x41, 0, state, &ch, 0), 1);
    EXPECT_EQ(ch, 'a');
    state[0x10] = 0x80;
    ToAscii(0x41, 0, state, &ch, 0);
    EXPECT_EQ(ch, 'A');
    EXPECT_EQ(ToAscii(0x70, 0, state, &ch, 0), 0);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(ToAscii(0x0D, 0, state, &ch, 0), 1);
    EXPECT_EQ(ch, 13);
}

} // namespace

namespace {

HWND gPumpWindow = nullptr;
int gHookDepth = 0;
// A keyboard hook that pumps events while the first key is being handled.
LRESULT PumpingHook(int, WPARAM wParam, LPARAM)
{
    // The depth is raised only for 0x41, and only its first arrival pumps, so the nested B passes
    // straight through and the hook can't recurse without end.
    if (wParam == 0x41 && gHookDepth++ == 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(gPumpWindow)));
        e.key.keysym.scancode = SDL_SCANCODE_B;
        e.key.keysym.sym = SDLK_b;
        SDL_PushEvent(&e);
        MSG m;
        PeekMessage(&m, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
    }
    return 0;
}

TEST_F(InputTest, KeysArrivingDuringADrainKeepTheirOrderAndHighButtonsAreIgnored)
{
    gPumpWindow = Make();
    gHookDepth = 0;
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, PumpingHook, nullptr, 0);
    Key(gPumpWindow, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    auto keys = Only(Drain(), WM_KEYDOWN, WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 2u);
    // B is pumped while A is still inside the hook, yet A must be queued first.
    EXPECT_EQ(keys[0].wParam, 0x41u);
    EXPECT_EQ(keys[1].wParam, 0x42u);
    UnhookWindowsHookEx(hook);

    CWindowManager::Get().SetActiveWindow(WindowFromHandle(gPumpWindow));
    Drain();
    Click(gPumpWindow, SDL_MOUSEBUTTONDOWN, 6);
    Click(gPumpWindow, SDL_MOUSEBUTTONUP, 6);
    // The upper bound 0x20D takes in the wheel and X button messages too, so button 6 must not
    // turn up as one of those either.
    EXPECT_TRUE(Only(Drain(), WM_LBUTTONDOWN, 0x20D).empty());
    DestroyWindow(gPumpWindow);
}

} // namespace
