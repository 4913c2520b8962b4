/*
 * Checks the game class against a recording engine and the registry. Tests set fields of engine_
 * to play the engine's state, call one shell step, then compare the stored values and the recorded
 * calls. Order matters in several of them, because the call list shows the sequence as well as the
 * fact of each call. Values expected from the base class are checked too, so a changed default
 * there can fail a test here.
 */
#include "platform/shell/CKUBODovanBrenikGame.h"

#include "platform/foundation/threads/CTimerTask.h"
#include "platform/shell/GameTestSupport.h"
#include "platform/shell/KDBMac.h"

#include <cstring>

namespace {

using ry::test::GameTest;

TEST(KUBOProperties, OwnCodesFirstThenTheBaseTable)
{
    CKUBODovanBrenikGame game;
    struct StringCase {
        const char* code;
        const char* value;
    };
    for (const StringCase& c : {StringCase{"pnam", "KUBO Dovan Brenik"}, StringCase{"cnam", "Orvex Interactive"},
                                StringCase{"pcod", "KDB1"}, StringCase{"asub", "Data"},
                                StringCase{"ddmg", "KDBData.dmg"}, StringCase{"dbtf", "../.BuildTag.txt"},
                                StringCase{"devn", "Halvane Software"}, StringCase{"fnfa", "kubodovanbrenik"},
                                StringCase{"updg", "kubodovanbrenik"}, StringCase{"afan", "AppFolder"},
                                StringCase{"regk", "Software\\Orvex Interactive\\KUBO Dovan Brenik\\Setup"}}) {
        // Packs the letters with the first in the top byte, so "KDB1" becomes 0x4B444231. Going
        // through UInt8 keeps a char with its high bit set from spreading its sign over the other
        // bytes.
        const UInt32 code = (UInt32(UInt8(c.code[0])) << 24) | (UInt32(UInt8(c.code[1])) << 16) |
                            (UInt32(UInt8(c.code[2])) << 8) | UInt32(UInt8(c.code[3]));
        const char* value = game.GetStringProperty(code);
        ASSERT_NE(value, nullptr) << c.code;
        EXPECT_STREQ(value, c.value) << c.code;
    }
    // A code that neither table knows ends as null, not as an empty string.
    EXPECT_EQ(game.GetStringProperty(FourCharCodeOf("zzzz")), nullptr);

    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("rprm")), 0);
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("rosx")), 0x1064);
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("appt")), SInt32(FourCharCodeOf("KDB1")));
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("stfe")), 67);
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("dvby")), 100);
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("itun")), 0);
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("dwnw")), 1024); // the first start's window
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("dwnh")), 768);
    // This code is not in the game's own table, so the 1 shows that the base is asked.
    EXPECT_EQ(game.GetIntProperty(FourCharCodeOf("hmou")), 1);
    EXPECT_NE(game.GetFunctionProperty(FourCharCodeOf("main")), nullptr);
    // Compares the pointers, not the text: both calls must return the very same string.
    EXPECT_EQ(game.GetAdvancedOptionsKey(), game.GetStringProperty(FourCharCodeOf("regk")));
}

class KUBOGame : public GameTest {};

TEST_F(KUBOGame, FirstStartWritesDefaultsAndASecondKeepsTheUsersValues)
{
    // Makes the first start store 1 for "UseEnhancedGraphics", whose default is taken from the
    // engine.
    engine_.enhanced = true;
    {
        CKUBODovanBrenikGame game;
        ASSERT_EQ(game.PrepareSettings(), noErr);
    }
    // The first value is what a fresh start must write; the changed one plays the user's edit,
    // which the second start must leave alone.
    struct Case {
        const char* key;
        const char* name;
        DWORD first;
        DWORD changed;
    };
    const char* d3d = "Software\\Tevra\\Direct3D\\Config";
    const Case cases[] = {
        {d3d, "RenderTargetMethod", 4, 2},          {d3d, "UseVBO", 1, 0},
        {d3d, "UseAllFBOs", 1, 0},                  {SetupKey(), "FullScreen", 0, 1},
        {SetupKey(), "ScreenD", 32, 16},            {SetupKey(), "PauseSoundOnSuspend", 0, 1},
        {SetupKey(), "UseEnhancedGraphics", 1, 0},  {SetupKey(), "CenterWindow", 1, 0},
        {SetupKey(), "PauseOnSuspend", 1, 0},       {SetupKey(), "PauseTimersOnSuspend", 1, 0},
        {SetupKey(), "PauseMoviesOnSuspend", 1, 0}, {SetupKey(), "ShowAssertAlerts", 0, 1},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a query that stores nothing cannot pass by accident.
        DWORD value = 99;
        EXPECT_TRUE(RegQueryDWORD(HKEY_CURRENT_USER, c.key, c.name, &value)) << c.name;
        EXPECT_EQ(value, c.first) << c.name;
        RegWriteDWORD(HKEY_CURRENT_USER, c.key, c.name, c.changed);
    }
    EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, SetupKey(), "CGScreenshotName").GetStdString(),
              "KUBO Dovan Brenik Picture");
    // Stored as a little-endian double that the brightness hook reads back.
    UInt8 bytes[8] = {};
    ASSERT_TRUE(RegQuery8Bytes(HKEY_CURRENT_USER, SetupKey(), "KDBBrightnessCorrection", bytes));
    double stored = 0;
    std::memcpy(&stored, bytes, 8);
    EXPECT_DOUBLE_EQ(stored, 0.81818);

    CKUBODovanBrenikGame game;
    EXPECT_DOUBLE_EQ(KDBMac::GetBrightnessCorrection(), 0.81818);
    const double users = 1.25;
    RegWriteData(HKEY_CURRENT_USER, SetupKey(), "KDBBrightnessCorrection", &users, 8, REG_PELLUM_DOUBLE);
    ASSERT_EQ(game.PrepareSettings(), noErr);
    for (const Case& c : cases)
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, c.key, c.name), c.changed) << c.name;
    EXPECT_DOUBLE_EQ(KDBMac::GetBrightnessCorrection(), 1.25);
    // The pause flags follow the stored values.
    EXPECT_FALSE(GetPauseTimersOnSuspend());
    // The sound flag was changed from 0 to 1 and the other two from 1 to 0, so all three differ
    // from their first-start values.
    EXPECT_TRUE(GetPauseSoundOnSuspend());
    EXPECT_FALSE(GetPauseMoviesOnSuspend());
}

TEST_F(KUBOGame, DisplaySettingsMapAntialiasingForTheEngine)
{
    struct Case {
        DWORD enhancedSetting;
        uint32_t rendererKind;
        SInt32 fsaa;
        DWORD enhancedWritten;
        int32_t mode;
        bool enhancedAA;
    };
    // Level 3 has no engine mode and becomes 0. In the enhanced rows the mode stays at its
    // starting 7, which proves that the plain setter was not used.
    const Case cases[] = {
        {0, 0, 2, 0, 1, false},    {0, 0, 4, 0, 2, false}, {0, 0, 3, 0, 0, false},
        {1, 0, 5, 1, 7, true},     {1, 0, 4, 1, 7, false},
        {1, 1027, 4, 0, 2, false}, // that renderer never gets enhanced graphics
    };
    for (const Case& c : cases) {
        CKUBODovanBrenikGame game;
        // A fresh state for each case keeps the call list from growing across the loop.
        engine_ = ry::test::RecordingServices::State();
        engine_.rendererKind = c.rendererKind;
        engine_.antialiasMode = 7;
        // Starts as the opposite of the expected answer, so a setter that is never called shows
        // up.
        engine_.enhancedAntialiasing = !c.enhancedAA;
        RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "UseEnhancedGraphics", c.enhancedSetting);
        DisplaySettings settings;
        settings.width = 1024;
        settings.height = 768;
        settings.depth = 32;
        settings.fsaaLevel = c.fsaa;
        game.WriteDisplaySettings(settings, CString());
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "UseEnhancedGraphics"), c.enhancedWritten);
        EXPECT_EQ(engine_.enhanced, c.enhancedWritten != 0);
        EXPECT_EQ(engine_.antialiasMode, c.mode) << c.fsaa;
        if (c.enhancedWritten) {
            EXPECT_EQ(engine_.enhancedAntialiasing, c.enhancedAA) << c.fsaa;
        }
        EXPECT_EQ(engine_.width, 1024);
        EXPECT_EQ(engine_.height, 768);
        // Only the save is recorded as a call here, so this also proves that it happens exactly
        // once.
        EXPECT_EQ(engine_.calls, std::vector<std::string>{"SaveSettings"});
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", "FSAALevel"), DWORD(c.fsaa));
    }
}

TEST_F(KUBOGame, DefaultDisplaySettingsComeFromTheEngine)
{
    CKUBODovanBrenikGame game;
    engine_.antialiasMode = 2;
    // One of the two conditions that block enhanced graphics; the renderer kind is left alone.
    engine_.radeonX1000 = true;
    game.WriteDefaultDisplaySettings(true);
    EXPECT_EQ(engine_.calls.front(), "ReloadSettings");
    EXPECT_FALSE(engine_.enhancedAvailable);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "ScreenW"), 1024u); // reset: the 'dwnw' default
    // Mode 2 was first written as level 4, and the base's reset then replaced it with 0.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", "FSAALevel"), 0u);
    // The engine got its own largest size before the reset and keeps it, although 1024 is now
    // stored.
    EXPECT_EQ(engine_.width, 1280);
    // Mode 2 went out as level 4 and came back as 2, so the two mappings agree.
    EXPECT_EQ(engine_.antialiasMode, 2);
}

TEST_F(KUBOGame, EnhancedGraphicsBoxDecidesTheAllowedAntialiasLevels)
{
    CKUBODovanBrenikGame game;
    for (SInt32 level : {0, 2, 4})
        EXPECT_TRUE(game.IsAntialiasLevelAllowed(level));
    EXPECT_FALSE(game.IsAntialiasLevelAllowed(5));

    // Any address that is not null will do as the control, since only the recording engine
    // receives it.
    int box = 0;
    engine_.checkBox = &box;
    engine_.checkBoxTicked = true;
    engine_.rendererKind = 1027;
    game.AddGameOptions(nullptr);
    EXPECT_TRUE(engine_.calls.empty()); // no box on that renderer
    EXPECT_FALSE(game.IsAntialiasLevelAllowed(5));

    engine_.rendererKind = 0;
    game.AddGameOptions(nullptr);
    EXPECT_TRUE(game.IsAntialiasLevelAllowed(5));
    EXPECT_FALSE(game.IsAntialiasLevelAllowed(4));
    // No new call to AddGameOptions is needed, because the tick is read at each question.
    engine_.checkBoxTicked = false;
    EXPECT_FALSE(game.IsAntialiasLevelAllowed(5));
    engine_.checkBoxTicked = true;
    // The box is still ticked in the engine, so the refusal below comes from the cleared pointer
    // alone.
    game.PauseOtherApplications(); // the dialog is gone
    EXPECT_FALSE(game.IsAntialiasLevelAllowed(5));
}

// Records the display release instead of asking the display manager.
class SuspendingGame : public CKUBODovanBrenikGame {
public:
    // Shares the engine's call list, so the display release appears in sequence with the engine
    // calls. The list must outlive the game.
    explicit SuspendingGame(std::vector<std::string>& calls) : fCalls(calls) {}
    void ReleaseDisplays() override { fCalls.push_back("ReleaseDisplays"); }

private:
    std::vector<std::string>& fCalls;
};

TEST_F(KUBOGame, SuspensionPausesSoundAndResumeSkipsTheSuspendedTime)
{
    SuspendingGame game(engine_.calls);
    // A resume with no suspend before it applies brightness and nothing else.
    game.OnResume(false);
    EXPECT_EQ(engine_.calls, std::vector<std::string>{"ApplyBrightness"});
    engine_.calls.clear();
    game.OnSuspend();
    EXPECT_TRUE(game.IsSuspendedTiming());
    game.OnResume(false);
    EXPECT_FALSE(game.IsSuspendedTiming());
    // Displays are released before the voices stop, and the suspended time is skipped before the
    // streams resume.
    EXPECT_EQ(engine_.calls, (std::vector<std::string>{"ReleaseDisplays", "StopAllVoices", "ApplyBrightness",
                                                       "SkipSuspendedTime", "ResumeStreams"}));
}

TEST_F(KUBOGame, ShutdownStopsTheEngineThenStoresEnhancedGraphics)
{
    CKUBODovanBrenikGame game;
    engine_.enhanced = true;
    game.ShutdownCleanup();
    EXPECT_EQ(engine_.calls, (std::vector<std::string>{"StopMovie", "RenderLock", "ResetRenderer"}));
    // The engine's choice is stored although the renderer has already been reset.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "UseEnhancedGraphics"), 1u);
}

} // namespace
