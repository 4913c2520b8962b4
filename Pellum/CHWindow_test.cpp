/*
 * These tests drive the window layer through its public calls and through SDL events pushed by
 * hand, then check what comes out. Messages can be watched in two places: RecordingProc notes in
 * gSeen what reaches the window procedure, while PeekMessage takes records from the thread's
 * queue. The queue loops never dispatch, so whatever lands in gSeen was sent directly. The fixture
 * needs SDL video and clears input state, log and queue before each test, because all tests share
 * one process, one window class and one queue. Region, drawing-object and message-box tests run
 * without the fixture.
 */
#include "Pellum/CHHook.h"
#include "Pellum/CHWindow.h"
#include "Pellum/CMessageQueue.h"
#include "Pellum/CWindowManager.h"
#include "Pellum/GdiObjects.h"
#include "host/events/EventLoop.h"
#include "host/gl/GLContext.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One call of the window procedure. The window handle is not kept, so with several windows a test
// can only count messages, not tell whose they were.
struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> gSeen;
// What RecordingProc answers to WM_CREATE: -1 makes creation fail, while 0 and 1 let it go on.
// SetUp puts it back to 0 so that one test's failure setting cannot leak into the next.
LRESULT gCreateResult = 0;

// Logs the message before handling it, so nested messages sent by the default procedure appear
// after the one that caused them. WM_CREATE is answered here and does not reach DefWindowProcA.
LRESULT RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back({msg, wParam, lParam});
    if (msg == WM_CREATE)
        return gCreateResult;
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp ends the setup on failure, and googletest then skips the test body.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        host::events::FlushEvents();
        ResetInputState();
        gSeen.clear();
        gCreateResult = 0;
        // The class stays registered for the whole process, so the static flag lets only the first
        // test register it. The flag is set after the assertion, so a failed registration is tried
        // again by the next test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = RecordingProc;
            wc.lpszClassName = "TestWindow";
            ASSERT_NE(RegisterClassExA(&wc), 0);
            registered = true;
        }
        MSG m;
        // Empties the queue of records left by an earlier test. A null window and a 0, 0 range
        // match everything.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // A top-level window titled "Game" at the default place. The default style lacks WS_VISIBLE,
    // so the window starts hidden.
    HWND Make(DWORD style = WS_OVERLAPPEDWINDOW)
    {
        return CreateWindowExA(0, "TestWindow", "Game", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    }
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> out;
        for (const Seen& s : gSeen)
            out.push_back(s.msg);
        return out;
    }
};

// Pins the default frame, 300 by 300 at (20, 50), and the exact order of the creation messages.
TEST_F(WindowTest, CreationGivesDefaultRectangleAndOrderedMessages)
{
    HWND hWnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(hWnd, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(hWnd, &r));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 300);
    // The first four belong to creation itself and the rest to showing the window. Each WM_SIZE
    // and WM_MOVE pair follows a WM_WINDOWPOSCHANGED because the default procedure sends them from
    // there, size first.
    std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                  WM_SHOWWINDOW,    WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE,
                                  WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(Pellum_WindowFromMacWindow(Pellum_GetMacWindow(hWnd)), hWnd);
    gSeen.clear();
    EXPECT_TRUE(DestroyWindow(hWnd));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(hWnd));
    // A dead handle finds no window, so the send returns 0 without calling a procedure.
    EXPECT_EQ(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0), 0);
}

// The native window behind a top-level window must carry the OpenGL flag and accept a context of a
// separately chosen pixel format.
TEST_F(WindowTest, TopLevelWindowIsADrawableForTheDevicesPixelFormat)
{
    HWND hWnd = Make(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(hWnd, nullptr);
    SDL_Window* native = Pellum_SDLWindow(Pellum_GetMacWindow(hWnd));
    ASSERT_NE(native, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_NE(SDL_GetWindowFlags(native) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Game");
    host::gl::PixelFormatRequest request;
    request.doubleBuffer = true;
    request.redBits = request.greenBits = request.blueBits = request.alphaBits = 8;
    request.depthBits = 24;
    request.stencilBits = 8;
    auto format = host::gl::PixelFormat::Choose(request);
    ASSERT_NE(format, nullptr) << host::gl::LastError();
    auto context = host::gl::GLContext::Create(*format, nullptr);
    ASSERT_NE(context, nullptr) << host::gl::LastError();
    ASSERT_TRUE(context->SetDrawable(native));
    EXPECT_TRUE(context->MakeCurrent()) << host::gl::LastError();
    // The context is a local that outlives DestroyWindow, so it is released and detached first and
    // holds no drawable that is gone.
    host::gl::GLContext::ReleaseCurrent();
    context->SetDrawable(nullptr);
    DestroyWindow(hWnd);
}

TEST_F(WindowTest, HiddenWindowGetsNoShowMessageAndCaptionRuleApplies)
{
    HWND hWnd = Make(WS_SYSMENU);
    ASSERT_NE(hWnd, nullptr);
    for (UINT m : Messages())
        EXPECT_NE(m, WM_SHOWWINDOW);
    // A style of WS_SYSMENU alone reads back with WS_CAPTION added.
    EXPECT_EQ(DWORD(GetWindowLong(hWnd, GWL_STYLE)), WS_SYSMENU | WS_CAPTION);
    DestroyWindow(hWnd);
}

// Only -1 from WM_CREATE counts as failure. The caller then gets null, yet the procedure still
// sees WM_DESTROY and WM_NCDESTROY as its last two messages, so it can free what it set up.
TEST_F(WindowTest, CreateFailureStillDestroys)
{
    gCreateResult = -1;
    EXPECT_EQ(Make(), nullptr);
    auto seen = Messages();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], WM_DESTROY);
    EXPECT_EQ(seen.back(), WM_NCDESTROY);
    gCreateResult = 1;
    HWND hWnd = Make();
    EXPECT_NE(hWnd, nullptr);
    DestroyWindow(hWnd);
}

// The result of WM_GETTEXT counts the terminating null, while WM_GETTEXTLENGTH does not. The text
// also passes from UTF-16 to bytes on the way, because the default procedure works in UTF-16.
TEST_F(WindowTest, GetTextTruncatesIntoSmallBuffers)
{
    HWND hWnd = Make();
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // Room for 4 gives three letters and the null, so 4 is returned. With room for 10 the whole
    // title fits: four letters and the null make 5.
    EXPECT_EQ(SendMessageA(hWnd, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "Gam");
    EXPECT_EQ(SendMessageA(hWnd, WM_GETTEXT, 10, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "Game");
    DefWindowProcA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other"));
    EXPECT_EQ(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0), 5);
    DestroyWindow(hWnd);
}

// Shows the special cases of the queue filter, using one record for the window and one without.
TEST_F(WindowTest, QueueFiltersAndQuit)
{
    HWND hWnd = Make();
    EXPECT_TRUE(PostMessageA(hWnd, WM_COMMAND, 1, 0));
    EXPECT_TRUE(PostMessageA(nullptr, WM_COMMAND, 2, 0));
    MSG m;
    // INVALID_HANDLE_VALUE picks only records without a window, so the older record for hWnd is
    // passed over and stays queued.
    ASSERT_TRUE(PeekMessage(&m, INVALID_HANDLE_VALUE, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_TRUE(PostMessageA(hWnd, WM_QUIT, 0, 0));
    // WM_QUIT lies outside 0x200 to 0x300 but passes any filter. The WM_COMMAND still waiting does
    // not.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0x200, 0x300, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // The window's queued records go with it.
    DestroyWindow(hWnd);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

// WM_CHAR must overtake records that are already waiting, so that the character comes right after
// its key.
TEST_F(WindowTest, TranslateMessagePutsCharFirst)
{
    HWND hWnd = Make();
    PostMessageA(hWnd, WM_COMMAND, 7, 0);
    MSG key{};
    key.hwnd = hWnd;
    key.message = WM_KEYDOWN;
    key.wParam = 0x41;
    key.character = 'a';
    EXPECT_TRUE(TranslateMessage(&key));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, WPARAM('a'));
    // An arrow key yields no WM_CHAR even though the character field still holds 'a'. The call
    // returns TRUE all the same, and the next record is the WM_COMMAND posted at the start.
    key.wParam = VK_LEFT;
    EXPECT_TRUE(TranslateMessage(&key));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_COMMAND);
    DestroyWindow(hWnd);
}

// Queues an SDL key event addressed to the native window of hWnd. Nothing is translated until a
// PeekMessage call pumps events.
void PushKey(HWND hWnd, Uint32 type, SDL_Scancode sc, SDL_Keycode sym, bool repeat = false)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(hWnd)));
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

// Empties the whole queue but returns only the wanted messages; the others are lost. 0 returns
// everything, and WM_KEYDOWN lets WM_KEYUP through as well, so that a press and its release can be
// checked in order.
std::vector<MSG> Drain(UINT only = 0)
{
    std::vector<MSG> out;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (!only || m.message == only || (only == WM_KEYDOWN && m.message == WM_KEYUP))
            out.push_back(m);
    return out;
}

// Checks the lParam layout of key messages. The low word is 0 for a first press and 1 for a
// repeat, bit 30 says the key was already down, and bit 31 marks a release.
TEST_F(WindowTest, KeyEventsBecomeKeyMessages)
{
    HWND hWnd = Make();
    PushKey(hWnd, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    PushKey(hWnd, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, true);
    PushKey(hWnd, SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    auto keys = Drain(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(keys[0].wParam, 0x41u);
    EXPECT_EQ(keys[0].lParam & 0xFFFF, 0);
    EXPECT_EQ(UInt32(keys[0].lParam) & 0xC0000000u, 0u);
    EXPECT_EQ(keys[0].character, DWORD('a'));
    EXPECT_EQ(keys[1].lParam & 0xFFFF, 1);
    // The repeat has bit 30 alone, 0x40000000. The release below has bits 30 and 31, 0xC0000000.
    EXPECT_EQ(UInt32(keys[1].lParam) & 0xC0000000u, 0x40000000u);
    EXPECT_EQ(keys[2].message, WM_KEYUP);
    EXPECT_EQ(UInt32(keys[2].lParam) & 0xC0000000u, 0xC0000000u);

    // Caps Lock: down when the lock engages, up when it disengages.
    BYTE state[256];
    PushKey(hWnd, SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK);
    PushKey(hWnd, SDL_KEYUP, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK);
    keys = Drain(WM_KEYDOWN);
    // SDL reports a press and a release, but one message comes out because the key follows the
    // lock state. The next press turns the lock off and arrives as WM_KEYUP.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(keys[0].wParam, 0x14u);
    Pellum_GetMacKeyState(state);
    EXPECT_EQ(state[57], 1);
    PushKey(hWnd, SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK);
    keys = Drain(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].message, WM_KEYUP);
    Pellum_GetMacKeyState(state);
    EXPECT_EQ(state[57], 0);

    // Option held: bit 29.
    PushKey(hWnd, SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT);
    PushKey(hWnd, SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);
    keys = Drain(WM_KEYDOWN);
    // Option itself arrives as an ordinary WM_KEYDOWN with wParam 0xA4. The B pressed while it is
    // held carries the bit.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, 0xA4u);
    EXPECT_NE(keys[1].lParam & 0x20000000, 0);
    DestroyWindow(hWnd);
}

int gHookCalls = 0;
// A nonzero result tells the posting code to drop the message.
LRESULT DroppingHook(int, WPARAM, LPARAM)
{
    ++gHookCalls;
    return 1;
}

// Hooks run while a key is being posted, so a dropped key shows up as a failed PostMessageA and is
// never queued.
TEST_F(WindowTest, KeyboardHookDropsKeys)
{
    HWND hWnd = Make();
    gHookCalls = 0;
    // An unsupported hook type gives null and installs nothing.
    EXPECT_EQ(SetWindowsHookEx(15, DroppingHook, nullptr, 0), nullptr);
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, DroppingHook, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE(PostMessageA(hWnd, WM_KEYDOWN, 0x41, 0));
    EXPECT_EQ(gHookCalls, 1);
    // No other hook follows in the chain, so the call gives 0.
    EXPECT_EQ(CallNextHookEx(hook, 0, 0, 0), 0);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // A hook can be removed once; the second attempt fails. With the chain empty the same post
    // succeeds.
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
    EXPECT_TRUE(PostMessageA(hWnd, WM_KEYDOWN, 0x41, 0));
    DestroyWindow(hWnd);
}

// SDL deltas are not multiplied straight by 120: 7 gives 360, which is three steps, and -4 gives
// -240, two steps back.
TEST_F(WindowTest, WheelDeltasMap)
{
    HWND hWnd = Make();
    CWindowManager::Get().SetActiveWindow(WindowFromHandle(hWnd));
    const struct {
        int delta;
        int wheel;
    } cases[] = {{1, 120}, {7, 360}, {-4, -240}};
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(hWnd)));
        e.wheel.y = c.delta;
        SDL_PushEvent(&e);
        auto wheels = Drain(WM_MOUSEWHEEL);
        ASSERT_EQ(wheels.size(), 1u) << c.delta;
        // The delta sits in the high word of wParam. The cast to int16_t restores its sign,
        // without which -240 would read as 65296.
        EXPECT_EQ(int16_t(wheels[0].wParam >> 16), c.wheel);
    }
    DestroyWindow(hWnd);
}

// The first click into an inactive window yields no button message. The same event pushed again
// does, once the window is active.
TEST_F(WindowTest, ClickIntoInactiveWindowOnlyActivates)
{
    HWND a = Make();
    HWND b = Make();
    CWindowManager::Get().SetActiveWindow(WindowFromHandle(a));
    Drain();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(b)));
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = 10;
    e.button.y = 10;
    SDL_PushEvent(&e);
    auto all = Drain();
    for (const MSG& m : all)
        EXPECT_NE(m.message, WM_LBUTTONDOWN);
    SDL_PushEvent(&e);
    all = Drain(WM_LBUTTONDOWN);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].wParam & MK_LBUTTON, MK_LBUTTON);
    // The position is packed with x in the low word and y in the high word.
    EXPECT_EQ(all[0].lParam, LPARAM(10 | (10 << 16)));
    DestroyWindow(a);
    DestroyWindow(b);
}

// The result of CombineRgn names the shape: a minus itself is empty, two rectangles 10 apart are
// complex, and a copy of one rectangle is simple. RGN_COPY takes no second source.
TEST(Regions, CombineAndIntersect)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(20, 0, 30, 10);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);
    RECT out{1, 1, 1, 1};
    RECT r1{0, 0, 10, 10}, r2{10, 0, 20, 10}, r3{5, 5, 15, 15};
    // Right and bottom edges are exclusive, so rectangles that merely touch at x = 10 do not
    // intersect, and the output is cleared to zeros.
    EXPECT_FALSE(IntersectRect(&out, &r1, &r2));
    // The OR is 0 only if all four sides are 0.
    EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);
    EXPECT_TRUE(IntersectRect(&out, &r1, &r3));
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.right, 10);
    for (HRGN h : {a, b, d})
        EXPECT_TRUE(DeleteObject(h));
}

// Stock objects are shared: the same handle comes back on every request and DeleteObject refuses
// it. Numbers without an object give null.
TEST(Gdi, StockObjectsRefuseDelete)
{
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    EXPECT_FALSE(DeleteObject(white));
    EXPECT_TRUE(IsValidHandle(white));
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(21), nullptr);
    HDC dc = GetDC(nullptr);
    // The setters return the previous value, so these lines read the defaults of a new device
    // context: black text, white background and the stock black brush.
    EXPECT_EQ(SetTextColor(dc, 0x123456), 0u);
    EXPECT_EQ(SetBkColor(dc, 0), 0xFFFFFFu);
    EXPECT_EQ(SelectObject(dc, white), GetStockObject(BLACK_BRUSH));
    int notAHandle = 0;
    EXPECT_EQ(SelectObject(dc, &notAHandle), nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 72);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

// The calls return without a user: IDOK for a box with style 48 and IDYES for Yes/No/Cancel. An
// unknown metric reads as 0.
TEST(MessageBoxes, HeadlessReturnsDefaultButton)
{
    EXPECT_EQ(MessageBoxA(nullptr, "Window Creation Failed!", "Error!", 48), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Question", "", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(999), 0);
}

} // namespace

namespace {

POINT gHookPoint{};
// The record lives on the poster's stack during the call, so the point is copied out and the
// pointer is not kept.
LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    gHookPoint = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam)->pt;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Children are kept from bottom to top: back() is the topmost child, and a new child goes on top.
TEST_F(WindowTest, ChildWindowsOrderHitTestAndMouseHooks)
{
    HWND top = CreateWindowExA(0, "TestWindow", "", WS_VISIBLE, 100, 200, 50, 40, nullptr, nullptr, nullptr, nullptr);
    HWND a = CreateWindowExA(0, "TestWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExA(0, "TestWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(a && b);
    CHWindow* t = WindowFromHandle(top);
    EXPECT_EQ(t->children.back(), WindowFromHandle(b));
    // A handle that is not a sibling leaves the order; a sibling's puts the
    // child directly above it.
    SetWindowPos(b, top, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(t->children.back(), WindowFromHandle(b));
    // The child lands above the window named here, so with b on top, a becomes the new back().
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(t->children.back(), WindowFromHandle(a));
    // Hits at the edges.
    EXPECT_EQ(WindowHitTest(t, 10, 10, false, 100), WindowFromHandle(a));
    // The right and bottom edges count as hits: (50, 40) is inside a 50 by 40 window and x = 51 is
    // outside.
    EXPECT_EQ(WindowHitTest(t, 50, 40, false, 100), t);
    EXPECT_EQ(WindowHitTest(t, 51, 40, false, 100), nullptr);
    // A mouse hook sees screen coordinates.
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, 0);
    PostMessageA(a, WM_MOUSEMOVE, 0, LPARAM(3 | (4 << 16)));
    // The child sits at the corner of a window at (100, 200), so (3, 4) becomes (103, 204).
    EXPECT_EQ(gHookPoint.x, 103);
    EXPECT_EQ(gHookPoint.y, 204);
    UnhookWindowsHookEx(hook);
    // Destroying the parent destroys the children.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(GetWindowLong(a, GWL_STYLE), 0);
}

// Flags that leave size, place and order alone suppress WM_WINDOWPOSCHANGING, and show and hide
// given together leave the window hidden.
TEST_F(WindowTest, SetWindowPosAndRedrawSwitch)
{
    HWND hWnd = Make();
    gSeen.clear();
    SetWindowPos(hWnd, nullptr, 5, 5, 7, 7, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    for (UINT m : Messages())
        EXPECT_NE(m, WM_WINDOWPOSCHANGING);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    EXPECT_FALSE(IsWindowVisible(hWnd));
    ShowWindow(hWnd, 7);
    EXPECT_TRUE(IsWindowVisible(hWnd));
    EXPECT_FALSE(IsIconic(hWnd));
    // A null area validates the whole window, so the update region is known to be empty before
    // redrawing is switched off. The InvalidateRect that follows must then add nothing.
    WindowValidate(WindowFromHandle(hWnd), nullptr);
    SendMessageA(hWnd, WM_SETREDRAW, 0, 0);
    InvalidateRect(hWnd, nullptr, FALSE);
    EXPECT_TRUE(WindowFromHandle(hWnd)->updateRegion->Shape().IsEmpty());
    DestroyWindow(hWnd);
    EXPECT_FALSE(ShowWindow(hWnd, SW_SHOW));
    EXPECT_EQ(SendMessageA(hWnd, WM_CLOSE, 0, 0), 0);
}

} // namespace

#include "platform/media/display/DisplayManager.h"

#include <thread>

namespace {

// Posting goes to the queue of the thread that owns the window, not of the caller. The join makes
// sure the record is there before the owner looks.
TEST_F(WindowTest, PostFromAnotherThreadReachesTheOwnersQueue)
{
    HWND hWnd = Make();
    std::thread([hWnd] { EXPECT_TRUE(PostMessageA(hWnd, WM_COMMAND, 42, 0)); }).join();
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, hWnd);
    EXPECT_EQ(m.wParam, 42u);
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(hWnd, &pid), 0u);
    EXPECT_NE(pid, 0u);
    DestroyWindow(hWnd);
    EXPECT_EQ(GetWindowThreadProcessId(hWnd, nullptr), 0u);
}

// A null window stands for the desktop, whose size must agree with the main display and the screen
// metrics. The desktop handle is the same on each call.
TEST_F(WindowTest, DesktopFollowsTheDisplay)
{
    RECT r;
    ASSERT_TRUE(GetWindowRect(nullptr, &r));
    Rect display = CDisplayRef::MainDisplay().GetRect();
    EXPECT_EQ(r.right - r.left, display.right - display.left);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), display.right - display.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), display.bottom - display.top);
    EXPECT_EQ(GetDesktopWindow(), GetDesktopWindow());
}

} // namespace

namespace {

// An expose event paints the window and its child while events are being pumped. The loop never
// dispatches, so both WM_PAINT messages in the log were sent directly to the procedure.
TEST_F(WindowTest, ExposeRunsThePaintPassDownTheChildren)
{
    HWND top = CreateWindowExA(0, "TestWindow", "", WS_VISIBLE, 0, 0, 50, 40, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "TestWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, top, nullptr, nullptr,
                                 nullptr);
    gSeen.clear();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(top)));
    SDL_PushEvent(&e);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    int paints = 0;
    for (UINT msg : Messages())
        paints += msg == WM_PAINT;
    EXPECT_EQ(paints, 2);
    // Painting validated both.
    EXPECT_TRUE(WindowFromHandle(top)->updateRegion->Shape().IsEmpty());
    EXPECT_TRUE(WindowFromHandle(child)->updateRegion->Shape().IsEmpty());
    DestroyWindow(top);
}

} // namespace
