// The application's event handler on a real emulation window: commands,
// quitting, suspension and activation, placement and mouse confinement.
#include "platform/shell/ApplicationEvents.h"
#include "platform/shell/CMacGameTestAccess.h"
#include "platform/shell/GameTestSupport.h"
#include "platform/shell/Suspension.h"
#include "platform/shell/SuspensionDoubles.h"

#include "Pellum/CWindowManager.h"
#include "Pellum/WinUser.h"
#include "host/events/EventLoop.h"
#include "platform/foundation/system/MenuProperties.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ev = host::events;

namespace {

using Messages = std::vector<std::pair<UINT, WPARAM>>;

// Adds no behaviour of its own, so a message a test finds in the queue was not produced by a
// window procedure written here.
LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// The game with its handlers reachable and its resumes counted.
class EventGame : public CKUBODovanBrenikGame {
public:
    using CMacGame::InstallEventHandlers;
    // Records the argument before handing over to the real resume, so the entry exists even while
    // the base method is still running. The tests read the number of entries to tell whether a
    // resume happened.
    void OnResume(bool displayChanged) override
    {
        resumes.push_back(displayChanged);
        CKUBODovanBrenikGame::OnResume(displayChanged);
    }
    void OnSuspend() override
    {
        ++suspends;
        CKUBODovanBrenikGame::OnSuspend();
    }
    // Empty on purpose: a suspension that reaches this call leaves the displays holding the test
    // window as they are.
    void ReleaseDisplays() override {}
    // One entry per resume, holding its displayChanged argument; the size is therefore the resume
    // count.
    std::vector<bool> resumes;
    int suspends = 0;
};

// Gives each test a real window and a game whose handlers are installed but which has no main
// window yet. A test that needs the game attached calls Attach() or AttachMainWindow itself, after
// choosing full screen or windowed mode if that matters to it.
class EventsTest : public ry::test::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        // Events left by an earlier test would otherwise be handled by this test's game, for
        // instance inside the nested loop of a deactivation.
        ev::FlushEvents();
        // SetUp runs for each test, but a window class name can be registered just once per
        // process; a second RegisterClassExA would return 0 and fail the assertion. The flag is
        // set after success, so a failed registration is tried again.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = QuietProc;
            wc.lpszClassName = "EventsTestWindow";
            ASSERT_NE(RegisterClassExA(&wc), 0);
            registered = true;
        }
        window = CreateWindowExA(0, "EventsTestWindow", "Game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50, 320, 200,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // The same window under its second handle: the game is attached through native, while
        // messages and rectangles are read through window.
        native = Pellum_GetMacWindow(window);
        ASSERT_NE(native, nullptr);
        // Creating and showing the window can queue messages of the kinds Drain collects. They are
        // thrown away here so that later comparisons see just what the game caused; the media call
        // record is emptied for the same reason.
        Drain();
        MediaCalls().clear();
        // The memory of the first placement belongs to the class, not to a game object, so it
        // would carry over from one test to the next and keep a new game from placing its window.
        CMacGame::ResetFirstPlacement();
        game = std::make_unique<EventGame>();
        game->InstallEventHandlers();
    }
    void TearDown() override
    {
        // The game goes first, while the window it may be attached to still exists.
        // ResumeFromSuspend then clears the suspension state, which is not held in the game
        // object, in case a test stopped halfway.
        game.reset();
        ResumeFromSuspend();
        DestroyWindow(window);
        Drain();
        ev::FlushEvents();
        GameTest::TearDown();
    }

    // The posted messages the shell sends, in order.
    Messages Drain()
    {
        // Takes messages out of the queue until none is left for this window and keeps the message
        // number and wParam; lParam is dropped. PeekMessage reports whether a message was there,
        // so WM_QUIT is collected like the rest instead of ending the loop, as the zero from
        // GetMessage would.
        Messages seen;
        MSG message;
        while (PeekMessage(&message, window, 0, 0, PM_REMOVE))
            switch (message.message) {
            case WM_ACTIVATEAPP:
            case WM_ACTIVATE:
            case WM_SIZE:
            case WM_KILLFOCUS:
            case WM_QUIT:
            case WM_COMMAND:
                seen.push_back({message.message, message.wParam});
                break;
            // Painting, mouse and other messages depend on the window system, so they are removed
            // without being listed; the expected lists can then be compared exactly.
            default:
                break;
            }
        return seen;
    }
    void Attach()
    {
        // Checking the three messages also consumes them, so a test goes on with an active game
        // and an empty queue. A failed assertion here leaves this helper but does not stop the
        // calling test.
        game->AttachMainWindow(native, false);
        ASSERT_EQ(Drain(), (Messages{{WM_SIZE, 0}, {WM_ACTIVATE, 1}, {WM_ACTIVATEAPP, 1}}));
    }
    void SetSetupFlag(const char* name, bool value)
    {
        // Must be written before the deactivation it is meant to influence. The flag is stored as
        // a DWORD of 0 or 1 in the current user's setup key.
        RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), name, value ? 1 : 0);
    }
    OSStatus Command(UInt32 id, UInt32 attributes = 0, MenuRef menu = nullptr, UInt16 item = 0)
    {
        // Calls the command handler directly, without the event loop. With the default attributes
        // of 0 the command does not count as coming from a menu, whatever menu and item are
        // passed.
        HICommand command;
        command.commandID = id;
        command.attributes = attributes;
        command.menu.menuRef = menu;
        command.menu.menuItemIndex = item;
        return ProcessHICommand(command);
    }

    HWND window = nullptr;
    WindowRef native = nullptr;
    std::unique_ptr<EventGame> game;
};

// In WM_ACTIVATE the low word is the activation state and the high word the minimised flag, so
// 0x10000 means inactive and minimised. The zero beside WM_KILLFOCUS is a placeholder: lists are
// passed through WithoutParameters before they are compared with this one.
const Messages kDeactivation = {{WM_ACTIVATEAPP, 0}, {WM_ACTIVATE, 0x10000}, {WM_SIZE, 0}, {WM_KILLFOCUS, 0}};
// WM_ACTIVATE with 1 is a plain activation. The window messages come before WM_ACTIVATEAPP here,
// whereas a deactivation begins with it.
const Messages kActivation = {{WM_SIZE, 0}, {WM_ACTIVATE, 1}, {WM_ACTIVATEAPP, 1}};

// Blanks wParam for one message number. WM_KILLFOCUS carries the handle of the window gaining the
// focus, which a fixed list cannot name. The list is taken by value, so the caller's own stays
// unchanged.
Messages WithoutParameters(Messages messages, UINT of)
{
    for (auto& m : messages)
        if (m.first == of)
            m.second = 0;
    return messages;
}

} // namespace

TEST(ApplicationEventList, HoldsTheTwelvePairsInOrderAndDropsThreeMousePairs)
{
    CCarbonEventSpecList list;
    list.AppendArray(kApplicationEventTable);
    ASSERT_EQ(list.Count(), 12u);
    const std::vector<std::pair<UInt32, UInt32>> expected = {
        {FourCharCodeOf("cmds"), 1}, {FourCharCodeOf("appl"), 1}, {FourCharCodeOf("appl"), 2},
        {FourCharCodeOf("appl"), 3}, {FourCharCodeOf("mous"), 5}, {FourCharCodeOf("mous"), 6},
        {FourCharCodeOf("mous"), 10}, {FourCharCodeOf("mous"), 1}, {FourCharCodeOf("mous"), 2},
        {FourCharCodeOf("Tapp"), FourCharCodeOf("Tapq")}, {FourCharCodeOf("Tapp"), FourCharCodeOf("Tapr")},
        {kEventClassSoftwareUpdate, 1}};
    // Compared by position, so a pair that moves within the table fails just as a missing one
    // does; the index in the output shows where.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.GetList()[i].eventClass, expected[i].first) << i;
        EXPECT_EQ(list.GetList()[i].eventKind, expected[i].second) << i;
    }
    list.Remove(FourCharCodeOf("mous"), 10);
    list.Remove(FourCharCodeOf("mous"), 1);
    list.Remove(FourCharCodeOf("mous"), 2);
    list.Remove(FourCharCodeOf("mous"), 77); // absent: nothing
    // Twelve less the three removed pairs is nine. Entries 4 and 5 keep their places, and the gap
    // closes behind them: index 6, which held mouse kind 10, now holds the first pair that
    // followed the mouse group.
    EXPECT_EQ(list.Count(), 9u);
    EXPECT_EQ(list.GetList()[4].eventKind, 5u);
    EXPECT_EQ(list.GetList()[5].eventKind, 6u);
    EXPECT_EQ(list.GetList()[6].eventClass, FourCharCodeOf("Tapp"));
    // An empty list hands out a null pointer, so its count has to be looked at before its entries.
    EXPECT_EQ(CCarbonEventSpecList().GetList(), nullptr);
}

TEST(MainWindowPlacement, FollowsTheModeAndTheDisplay)
{
    struct Case {
        const char* name;
        MainWindowPlacement in;
        Rect expected;
    };
    // Rect is written top, left, bottom, right, so this display is 1920 wide and 1080 high.
    const Rect display = {0, 0, 1080, 1920};
    // A placed window starts 30 below and 10 right of the display's corner: 800 by 600 gives top
    // 30, left 10, bottom 630, right 810. A menu bar of 22 on the main display moves the top to
    // 52. Centring gives (1080 - 600) / 2 = 240 and (1920 - 800) / 2 = 560. Full screen on the
    // display left of the main one is shifted a pixel right, from -1280 to -1279.
    const Case cases[] = {
        {"windowed, placed", {display, 800, 600, false, false, true, 0}, {30, 10, 630, 810}},
        {"windowed, menu bar on the main display", {display, 800, 600, false, false, true, 22}, {52, 10, 652, 810}},
        {"windowed, menu bar elsewhere", {display, 800, 600, false, false, false, 22}, {30, 10, 630, 810}},
        {"windowed, as large as the display", {display, 1920, 1080, false, false, false, 0}, {0, 0, 1080, 1920}},
        {"windowed, centred", {display, 800, 600, false, true, true, 0}, {240, 560, 840, 1360}},
        {"full screen", {display, 800, 600, true, false, true, 0}, display},
        {"full screen left of the main display", {{0, -1280, 1024, 0}, 800, 600, true, false, false, 0},
         {0, -1279, 1024, 1}},
        {"windowed on a display with an offset", {{100, 1920, 1300, 3520}, 640, 480, false, false, false, 0},
         {130, 1930, 610, 2570}},
    };
    for (const Case& c : cases) {
        const Rect r = ComputeMainWindowRect(c.in);
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
    }
}

TEST(MouseConfinement, EdgePointsMoveOnePixelInside)
{
    // Bottom and right lie outside the content: v runs from 100 to 299 and h from 200 to 399. That
    // is why h 400 becomes 399 while v 100 stays, and why a point outside on both axes, such as
    // 50, 150, is moved on both.
    const Rect content = {100, 200, 300, 400};
    struct Case {
        Point in;
        Point out;
        bool moved;
    } cases[] = {
        {{150, 250}, {150, 250}, false}, {{100, 200}, {100, 200}, false}, {{299, 399}, {299, 399}, false},
        {{150, 400}, {150, 399}, true},  {{300, 250}, {299, 250}, true},  {{50, 150}, {100, 200}, true},
        {{900, 900}, {299, 399}, true},
    };
    for (const Case& c : cases) {
        // ConfinePointToRect changes the point in place and returns whether it did, so it works on
        // a copy.
        Point p = c.in;
        EXPECT_EQ(ConfinePointToRect(p, content), c.moved) << c.in.v << "," << c.in.h;
        EXPECT_EQ(p.v, c.out.v);
        EXPECT_EQ(p.h, c.out.h);
    }
}

TEST_F(EventsTest, DeactivationBeforeTheWindowExistsDoesNothing)
{
    // Attach() has not been called, and without a main window the handler must neither mark the
    // game suspended nor post anything.
    EXPECT_EQ(game->HandleAppDeactivated(), ev::kEventNotHandledErr);
    EXPECT_FALSE(CMacGameTestAccess::Suspended(*game));
    EXPECT_EQ(game->suspends, 0);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EventsTest, DeactivationPostsTheFourMessagesOnceAndActivationUndoesIt)
{
    Attach();
    // With the setting on, the deactivation would wait in a nested loop for an activation that
    // nothing here has queued.
    SetSetupFlag("PauseOnSuspend", false);
    // Through the event loop, as the window system reports a focus change.
    EXPECT_EQ(ev::SendEvent(ev::MakeEvent(ev::kEventClassApplication, ev::kEventAppDeactivated)),
              ev::kEventNotHandledErr);
    // The handler returns the not-handled code although it did its work, so the return value says
    // nothing about success; the flag, the count and the messages do.
    EXPECT_TRUE(CMacGameTestAccess::Suspended(*game));
    EXPECT_EQ(game->suspends, 1);
    EXPECT_EQ(WithoutParameters(Drain(), WM_KILLFOCUS), kDeactivation);
    // Nothing paused without the setting.
    EXPECT_TRUE(MediaCalls().empty());

    // A second deactivation finds the game already suspended. The count staying at 1 and the empty
    // queue show that it stops before OnSuspend and before posting.
    EXPECT_EQ(game->HandleAppDeactivated(), ev::kEventNotHandledErr);
    EXPECT_EQ(game->suspends, 1);
    EXPECT_TRUE(Drain().empty());

    EXPECT_EQ(ev::SendEvent(ev::MakeEvent(ev::kEventClassApplication, ev::kEventAppActivated)),
              ev::kEventNotHandledErr);
    EXPECT_FALSE(CMacGameTestAccess::Suspended(*game));
    EXPECT_EQ(game->resumes.size(), 1u);
    EXPECT_EQ(Drain(), kActivation);
}

TEST_F(EventsTest, ActivationWhileActiveChangesNothing)
{
    Attach();
    EXPECT_EQ(game->HandleAppActivated(), ev::kEventNotHandledErr);
    EXPECT_TRUE(game->resumes.empty());
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EventsTest, PauseOnSuspendWaitsForTheActivationFromTheEventLoop)
{
    Attach();
    SetSetupFlag("PauseOnSuspend", true);
    SetPauseSoundOnSuspend(true);
    SetPauseMoviesOnSuspend(true);
    // The activation is already queued; the deactivation only returns once
    // its nested loop has taken and handled it.
    ASSERT_TRUE(ev::PostEvent(ev::MakeEvent(ev::kEventClassApplication, ev::kEventAppActivated)));
    // Comes back because the activation was posted beforehand. The posting is an ASSERT since a
    // failure there would leave this call waiting.
    EXPECT_EQ(game->HandleAppDeactivated(), ev::kEventNotHandledErr);
    EXPECT_FALSE(CMacGameTestAccess::Suspended(*game));
    EXPECT_FALSE(IsAppSuspended());
    EXPECT_EQ(game->resumes.size(), 1u);
    // The deactivation posts its four messages before it enters the nested loop, so they precede
    // the three of the activation handled inside it.
    Messages expected = kDeactivation;
    expected.insert(expected.end(), kActivation.begin(), kActivation.end());
    EXPECT_EQ(WithoutParameters(Drain(), WM_KILLFOCUS), expected);
    const std::vector<std::string> media = MediaCalls();
    // Must stop the test when the list is empty, as front() and back() are undefined on an empty
    // vector.
    ASSERT_FALSE(media.empty());
    EXPECT_EQ(media.front(), "PauseSoundChannels");
    EXPECT_EQ(media.back(), "ResumeAllMovies");
}

TEST_F(EventsTest, QuitPostsWMQuitOnlyWhenQuittingIsAllowed)
{
    Attach();
    struct Case {
        const char* name;
        bool allowed;
        bool modal;
        bool posts;
    } cases[] = {
        {"allowed", true, false, true},
        {"a modal window is open", true, true, false},
        {"not allowed", false, false, false},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, because the game object and its permission are shared by the
        // whole loop.
        game->SetQuitAllowed(c.allowed);
        if (c.modal)
            PushModalWindow();
        // The quit command and the application's quit event.
        EXPECT_EQ(Command(FourCharCodeOf("quit")), ev::kEventNotHandledErr) << c.name;
        EXPECT_EQ(ev::SendEvent(ev::MakeEvent(ev::kEventClassApplication, ev::kEventAppQuit)), ev::kEventNotHandledErr)
            << c.name;
        if (c.modal)
            PopModalWindow();
        // Each case tries two ways of quitting, so a permitted one leaves two WM_QUIT messages and
        // a refused one none. Draining also empties the queue for the next case.
        EXPECT_EQ(Drain(), c.posts ? (Messages{{WM_QUIT, 0}, {WM_QUIT, 0}}) : Messages{}) << c.name;
    }
}

TEST_F(EventsTest, CommandsReachTheirOperations)
{
    Attach();
    // A known starting state makes both switches visible: the first command must give windowed
    // mode, the second full screen again.
    game->SetFullScreen(true);
    EXPECT_EQ(Command(FourCharCodeOf("tfls")), noErr);
    EXPECT_FALSE(game->IsFullScreen());
    EXPECT_EQ(Command(FourCharCodeOf("tfls")), noErr);
    EXPECT_TRUE(game->IsFullScreen());
    EXPECT_EQ(Command(FourCharCodeOf("tpfl")), noErr);
    EXPECT_EQ(Command(FourCharCodeOf("zzzz")), ev::kEventNotHandledErr);

    MenuRef menu = host::menus::CreateMenu(130, "Game");
    const UInt16 plain = host::menus::AppendMenuItem(menu, "Plain");
    const UInt16 bound = host::menus::AppendMenuItem(menu, "Bound");
    const UInt32 identifier = 40001;
    ASSERT_EQ(host::menus::SetMenuItemProperty(menu, bound, kMenuPropertyCreator, FourCharCodeOf("wmen"), &identifier,
                                               sizeof identifier),
              noErr);
    EXPECT_EQ(Command(FourCharCodeOf("zzzz"), kHICommandFromMenu, menu, plain), ev::kEventNotHandledErr);
    // Covers the time since Attach, so the two full-screen switches must not have posted a
    // collected message either.
    EXPECT_TRUE(Drain().empty());
    // Without the from-menu attribute the item's command is not looked at.
    EXPECT_EQ(Command(FourCharCodeOf("zzzz"), 0, menu, bound), ev::kEventNotHandledErr);
    EXPECT_TRUE(Drain().empty());
    // Same command and item as before, now with the from-menu attribute: the unknown command id
    // falls back to the identifier stored on the item, and 40001 arrives as the wParam of
    // WM_COMMAND.
    EXPECT_EQ(Command(FourCharCodeOf("zzzz"), kHICommandFromMenu, menu, bound), noErr);
    EXPECT_EQ(Drain(), (Messages{{WM_COMMAND, identifier}}));
    host::menus::DisposeMenu(menu);
}

TEST_F(EventsTest, WindowedPlacementMovesTheWindowOnlyTheFirstTime)
{
    game->SetFullScreen(false);
    game->AttachMainWindow(native, true);
    Drain();
    RECT first{};
    ASSERT_TRUE(GetWindowRect(window, &first));
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    EXPECT_EQ(first.left, display.x + 10);
    EXPECT_EQ(first.top, display.y + 30);
    // Moves the window to a spot that differs from the first placement on both axes, so a repeated
    // placement could not go unnoticed.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 70, 90, 320, 200, SWP_NOACTIVATE));
    game->PlaceMainWindow(false);
    RECT later{};
    ASSERT_TRUE(GetWindowRect(window, &later));
    EXPECT_EQ(later.left, 70);
    EXPECT_EQ(later.top, 90);
}

TEST_F(EventsTest, FullScreenMouseEventsAreConfinedOnceAndPassedToTheWindow)
{
    game->SetFullScreen(true);
    Attach();
    SDL_Window* sdl = Pellum_SDLWindow(native);
    int width = 0, height = 0;
    // Asked of SDL after Attach rather than assumed to be the 320 the window was created with.
    SDL_GetWindowSize(sdl, &width, &height);
    ASSERT_GT(width, 1);

    ev::LoopEvent event = ev::MakeEvent(ev::kEventClassMouse, ev::kEventMouseMoved);
    event.sdl.type = SDL_MOUSEMOTION;
    event.sdl.motion.windowID = SDL_GetWindowID(sdl);
    event.sdl.motion.x = width; // on the right edge, outside the content
    event.sdl.motion.y = 5;
    EXPECT_EQ(ev::SendEvent(event), noErr);
    MSG message;
    bool moved = false;
    // The low word of lParam is x and the high word y; a width of 320 must arrive as 319. Taking
    // out each matching message leaves none behind for the check at the end, and the flag catches
    // the case where the loop never runs.
    while (PeekMessage(&message, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
        moved = true;
        EXPECT_EQ(int(message.lParam & 0xFFFF), width - 1);
        EXPECT_EQ(int((message.lParam >> 16) & 0xFFFF), 5);
    }
    EXPECT_TRUE(moved);

    // Already confined: answered, not delivered again.
    event.parameter = kEventMouseConfinedMark;
    EXPECT_EQ(ev::SendEvent(event), noErr);
    EXPECT_FALSE(PeekMessage(&message, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
}
