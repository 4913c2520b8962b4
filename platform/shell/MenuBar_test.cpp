// The menu bar from the application's own resources: installed, trimmed,
// its Command-key shortcuts sending their commands through the event loop.
#include "host/menus/MenuBar.h"

#include "platform/shell/ApplicationEvents.h"
#include "platform/shell/GameTestSupport.h"

#include "host/events/EventLoop.h"
#include "host/rsrc/ResourceFile.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ev = host::events;
namespace mn = host::menus;

namespace {

class MenuBarTest : public ry::test::GameTest {
protected:
    void SetUp() override
    {
        // The base goes first, as it creates the bundle folders that InstallResources writes into.
        // The menu bar is process-wide, so it is cleared before and after each test.
        GameTest::SetUp();
        mn::ClearMenuBar();
    }
    void TearDown() override
    {
        mn::ClearMenuBar();
        GameTest::TearDown();
    }
    // The application's resource text, compiled into the bundle.
    void InstallResources()
    {
        std::ifstream in(RY_GAME_RESOURCES);
        std::stringstream text;
        text << in.rdbuf();
        host::rsrc::ResourceWriter writer;
        std::string message;
        // A failed ASSERT leaves only this helper; the calling test carries on to its next line.
        ASSERT_TRUE(host::rsrc::CompileResourceText(text.str(), writer, &message)) << message;
        // Written to the folder that the base fixture named as the bundle's resources folder, and
        // before the map is opened, which has to find the file there.
        ASSERT_TRUE(writer.WriteTo((bundle_ / "Contents" / "Resources" / "KUBO Dovan Brenik.rsrc").string()));
        ASSERT_GT(host::rsrc::OpenMainBundleResourceMap(), 0);
    }
    static UInt16 ItemWithCommand(UInt32 command, mn::MenuRef* menu)
    {
        UInt16 item = 0;
        // Items are numbered from 1, which leaves 0 free to mean that no item has the command. The
        // menu is handed back through the pointer, so use it only after a non-zero answer.
        return mn::GetIndMenuItemWithCommandID(command, 1, menu, &item) == noErr ? item : 0;
    }
};

TEST_F(MenuBarTest, WithoutTheResourceThereIsNoBar)
{
    CKUBODovanBrenikGame game;
    // InstallResources was not called, so the bundle holds no menu bar to load.
    EXPECT_EQ(game.InstallMenuBar(), host::rsrc::kResNotFound);
    EXPECT_EQ(mn::GetMenuBar(), nullptr);
}

TEST_F(MenuBarTest, TheBarLosesTheWindowMenuAndTheHideShortcutUnderTheDisplayModule)
{
    InstallResources();
    // Display modules are registered process-wide, so one is added only when no earlier test has
    // left a current one.
    if (!CDisplayManager::GetCurrentModule()) {
        CDisplayManager::AddModule(2, new CDMModuleCG());
        CDisplayManager::SetCurrentModule(2);
    }
    ASSERT_TRUE(CDisplayManager::ModuleHasCapability());
    CKUBODovanBrenikGame game;
    // The count runs on across tests, so the check is on the difference: one draw for the whole
    // installation, trimming included.
    const UInt32 draws = mn::GetMenuBarDrawCount();
    ASSERT_EQ(game.InstallMenuBar(), noErr);
    ASSERT_NE(mn::GetMenuBar(), nullptr);
    EXPECT_EQ(mn::GetMenuBarDrawCount(), draws + 1);
    EXPECT_NE(mn::GetMenuHandle(128), nullptr);
    EXPECT_NE(mn::GetMenuHandle(129), nullptr);
    EXPECT_EQ(mn::GetMenuHandle(132), nullptr);
    mn::MenuRef menu = nullptr;
    const UInt16 hide = ItemWithCommand(FourCharCodeOf("hide"), &menu);
    ASSERT_NE(hide, 0);
    // The item itself stays in the menu; only its key is gone, and 0 stands for no shortcut.
    EXPECT_EQ(mn::GetItemCmd(menu, hide), 0);
    const UInt16 quit = ItemWithCommand(FourCharCodeOf("quit"), &menu);
    ASSERT_NE(quit, 0);
    EXPECT_EQ(mn::GetItemCmd(menu, quit), 'Q');
    EXPECT_EQ(mn::GetMenuItemText(menu, quit), "Quit KUBO Dovan Brenik");
}

TEST_F(MenuBarTest, TruncatedMenuResourcesKeepWhatIsWhole)
{
    host::rsrc::ResourceWriter writer;
    // A bar that claims five menus but lists one; a menu cut inside its
    // second item; a command list longer than its bytes.
    writer.Add(host::rsrc::MakeType("MBAR"), 128, {0, 5, 0, 128});
    std::vector<uint8_t> menu = {0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 'G', 'a', 'm', 'e',
                                 3,   'O', 'n', 'e', 0, 'O', 0, 0, 3, 'T', 'w'};
    writer.Add(host::rsrc::MakeType("MENU"), 128, menu);
    writer.Add(host::rsrc::MakeType("MCMD"), 128, {0, 9, 'q', 'u', 'i', 't', 'x'});
    ASSERT_TRUE(writer.WriteTo((bundle_ / "Contents" / "Resources" / "KUBO Dovan Brenik.rsrc").string()));
    ASSERT_GT(host::rsrc::OpenMainBundleResourceMap(), 0);
    mn::MenuBarHandle bar = mn::GetNewMBar(128);
    // The count is larger than the list that follows it, yet the bar is still built from the menu
    // that is there.
    ASSERT_NE(bar, nullptr);
    mn::SetMenuBar(bar);
    mn::MenuRef game = mn::GetMenuHandle(128);
    ASSERT_NE(game, nullptr);
    // The cut item is dropped as a whole rather than shown with half its text.
    EXPECT_EQ(mn::CountMenuItems(game), 1);
    EXPECT_EQ(mn::GetMenuItemText(game, 1), "One");
    EXPECT_EQ(mn::GetItemCmd(game, 1), 'O');
    // The first command is complete and still reaches its item, although the list ends before its
    // announced length.
    EXPECT_EQ(mn::GetMenuItemCommandID(game, 1), FourCharCodeOf("quit"));
}

// A Command-key press through the event loop reaches the application's
// command handling as a menu command.
TEST_F(MenuBarTest, ACommandKeyShortcutSendsItsCommandFromTheMenu)
{
    InstallResources();
    CKUBODovanBrenikGame game;
    ASSERT_EQ(game.InstallMenuBar(), noErr);
    // Static because the handler is passed as a plain function, which cannot capture a local
    // variable.
    static HICommand seen;
    seen = HICommand();
    static const ev::EventTypeSpec commands[] = {{kEventClassCommand, kEventCommandProcess}};
    const ev::HandlerId recorder = ev::InstallEventHandler(
        commands, 1,
        [](const ev::LoopEvent& event, void*) {
            seen = GetEventCommand(event);
            // Reports the command as handled.
            return OSStatus(noErr);
        },
        nullptr);
    // Builds the key event by hand and sends it directly, so neither a keyboard nor a window is
    // needed. KMOD_LGUI is SDL's name for the left Command key.
    auto press = [](SDL_Keycode key, Uint16 mod) {
        ev::LoopEvent event = ev::MakeEvent(ev::kEventClassKeyboard, ev::kEventRawKeyDown);
        event.sdl.type = SDL_KEYDOWN;
        event.sdl.key.keysym.sym = key;
        event.sdl.key.keysym.mod = mod;
        return ev::SendEvent(event);
    };
    EXPECT_EQ(press(SDLK_f, KMOD_LGUI), noErr);
    EXPECT_EQ(seen.commandID, FourCharCodeOf("tfls"));
    EXPECT_EQ(seen.attributes, kHICommandFromMenu);
    EXPECT_EQ(mn::GetMenuID(seen.menu.menuRef), 129);
    // Without the Command key, or a key no item has, nothing is sent.
    seen = HICommand();
    EXPECT_EQ(press(SDLK_f, KMOD_NONE), ev::kEventNotHandledErr);
    EXPECT_EQ(press(SDLK_z, KMOD_LGUI), ev::kEventNotHandledErr);
    // Still the cleared value, so the recorder did not run for either key press.
    EXPECT_EQ(seen.commandID, 0u);
    // The handler would otherwise stay installed and go on taking commands in later tests.
    ev::RemoveEventHandler(recorder);
}

} // namespace
