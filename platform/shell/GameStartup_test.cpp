// The game's start-up end to end, in this process: a private install, the
// whole start-up chain, the main loop, and a game path read from the entry.
#include "Pellum/FileHandle.h"
#include "host/events/EventLoop.h"
#include "platform/shell/GameTestSupport.h"
#include "tools/testmain/FreshProcess.h"

#include <cstdlib>
#include <string>

namespace {

using ry::test::GameTest;

std::string gRead;
bool gInLoop = false;

int ReadingEntry(HINSTANCE, HINSTANCE, LPSTR, int)
{
    gInLoop = host::events::IsApplicationLoopRunning();
    HANDLE file = CreateFileA("DMG:Levels\\Hub\\hub.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    char buffer[64] = {};
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    gRead.assign(buffer, got);
    HANDLE relative = CreateFileA("levels\\HUB\\Hub.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (relative != INVALID_HANDLE_VALUE) {
        gRead += "+";
        CloseHandle(relative);
    }
    return 0;
}

// The port's game with this test's entry in place of the engine's.
class ProbeGame : public CKUBODovanBrenikGame {
public:
    FunctionProperty GetFunctionProperty(UInt32 code) override
    {
        if (code == FourCharCodeOf("main"))
            return reinterpret_cast<FunctionProperty>(&ReadingEntry);
        return CKUBODovanBrenikGame::GetFunctionProperty(code);
    }
};

class GameStartup : public GameTest {};

// Once the process has a display for the toolkit (earlier tests start one and keep it),
// the options dialog would wait for an answer: the start-up runs headless, in a freshly
// started copy of the program.
TEST_F(GameStartup, ReachesTheLoopAndTheEntryReadsFromTheDataFolder)
{
    const char* display = std::getenv("DISPLAY");
    const bool hadDisplay = display != nullptr;
    const std::string savedDisplay = hadDisplay ? display : "";
    unsetenv("DISPLAY");
    ry::test::ExpectInFreshProcess([&] {
        ry::test::WriteFile(data_ / "Levels" / "Hub" / "hub.txt", "hub data");
        ProbeGame game;
        EXPECT_EQ(game.Run(), noErr);
        EXPECT_TRUE(gInLoop);
        EXPECT_EQ(gRead, "hub data+");
        // Start-up left its settings in the store's file.
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", "RenderTargetMethod"), 4u);
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "MouseModifierRight"), 36864u);
        EXPECT_TRUE(game.GetMountedImages().empty());
    });
    if (hadDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
}

} // namespace
