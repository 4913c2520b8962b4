/*
 * Exercises the game's settings against the fixture's registry and folders: defaults, display
 * modes, the stored command line, typed preferences, support folders and suspend options. A
 * typical test stores some values, calls one settings method, then checks the registry, the filled
 * structure or the files on disk. Values stored beforehand show what a method leaves alone, and
 * absent ones show its defaults. Registry values and the argument list are shared by the calls
 * within a test, so later checks build on earlier ones.
 */
#include "platform/shell/CMacGame.h"

#include "host/cf/CFData.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/shell/CMacGameTestAccess.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/shell/GameTestSupport.h"

#include <sys/stat.h>

namespace {

using ry::test::GameTest;

class ShellSettings : public GameTest {};

TEST_F(ShellSettings, BaseStepWritesMissingDefaultsOnlyAndSetsThePauseFlags)
{
    CKUBODovanBrenikGame game;
    // These two zeros are stored before the defaults are written and have to survive.
    // PauseSoundOnSuspend is left out on purpose, so that it receives its default of 1.
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "CenterWindow", 0);
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "PauseTimersOnSuspend", 0);
    // The qualified name runs the CMacGame step itself, whatever the game class overrides; the
    // calls to WriteDisplaySettings and WriteDefaultDisplaySettings further down do the same.
    ASSERT_EQ(game.CMacGame::PrepareSettings(), noErr);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "CenterWindow"), 0u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "PauseSoundOnSuspend"), 1u);
    // The stored 0 reaches the global flag, while the flags with no stored value come out true.
    EXPECT_FALSE(GetPauseTimersOnSuspend());
    EXPECT_TRUE(GetPauseSoundOnSuspend());
    EXPECT_TRUE(GetPauseMoviesOnSuspend());
    EXPECT_TRUE(game.GetPauseOnSuspend());
}

TEST_F(ShellSettings, DisplaySettingsReadDefaultsAndSuffixedNames)
{
    CKUBODovanBrenikGame game;
    DisplaySettings settings;
    // A value that matches no default, so the 1024 below can only come from the read overwriting
    // it.
    settings.width = 5;
    game.ReadDisplaySettings(settings, CString());
    EXPECT_EQ(settings.width, 1024); // the game's first-start window
    EXPECT_EQ(settings.height, 768);
    EXPECT_EQ(settings.depth, 16);
    EXPECT_EQ(settings.refreshRate, 0);
    EXPECT_FALSE(settings.useDesktopResolution);

    // The suffix is joined to the value name: "ScreenW" with "2" is read from "ScreenW2". The
    // anti-aliasing level follows the same naming although it lives under a different key.
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "ScreenW2", 1920);
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "UseDesktopDepth2", 1);
    RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", "FSAALevel2", 4);
    game.ReadDisplaySettings(settings, CString("2"));
    EXPECT_EQ(settings.width, 1920);
    // No ScreenH2 is stored, and the height is still 768 after the read.
    EXPECT_EQ(settings.height, 768);
    EXPECT_TRUE(settings.useDesktopDepth);
    EXPECT_EQ(settings.fsaaLevel, 4);

    settings.refreshRate = 75;
    game.CMacGame::WriteDisplaySettings(settings, CString("3"));
    // A fresh structure, so the values checked below come from the store and not from what was
    // just written out. They include 1920 and level 4, carried over from the "2" set.
    DisplaySettings again;
    game.ReadDisplaySettings(again, CString("3"));
    EXPECT_EQ(again.width, 1920);
    EXPECT_EQ(again.refreshRate, 75);
    EXPECT_EQ(again.fsaaLevel, 4);
    EXPECT_TRUE(again.useDesktopDepth);
}

TEST_F(ShellSettings, DefaultDisplaySettingsKeepExistingValuesUnlessReset)
{
    CKUBODovanBrenikGame game;
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "ScreenW", 1280);
    // With false only missing values are filled in: the width stays 1280 while the absent height
    // becomes 768.
    game.CMacGame::WriteDefaultDisplaySettings(false);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "ScreenW"), 1280u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "ScreenH"), 768u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectDraw\\Config", "BlankAllScreens"), 1u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\DirectDraw\\Config", "FadeOnFullScreen"), 1u);
    // The settings are also on disk by now, not just in memory.
    EXPECT_TRUE(std::filesystem::exists(SupportFolder() / "Registry.xml"));
    // With true the existing width is overwritten as well, going from 1280 back to 1024.
    game.CMacGame::WriteDefaultDisplaySettings(true);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "ScreenW"), 1024u);
}

TEST_F(ShellSettings, StoredCommandLineReplacesTheLaunchArguments)
{
    CKUBODovanBrenikGame game;
    struct Case {
        bool use;
        const char* stored;
        std::vector<std::string> expected;
    };
    // The first case has several blanks between the words and still gives two arguments, with no
    // empty one in between. In the other two cases nothing follows the program name.
    for (const Case& c : {Case{true, "-one   two", {"-one", "two"}}, Case{false, "-one two", {}},
                          Case{true, "", {}}}) {
        // The list is shared by the whole process, so it is rebuilt for each case with a program
        // name and one launch argument.
        CArgumentList& arguments = GetCommandLineArguments();
        arguments.Clear();
        arguments.Add(CString("/bin/game"));
        arguments.Add(CString("-fromLaunch"));
        RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "GameUseCommandLine", c.use);
        RegWriteString(HKEY_CURRENT_USER, SetupKey(), "GameCommandLine", CString(c.stored));
        ASSERT_EQ(game.ApplyGameCommandLine(), noErr);
        // The one extra entry is the program name, kept at index 0. The count also proves that
        // "-fromLaunch" is gone in all three cases, even when the stored line is switched off.
        ASSERT_EQ(arguments.GetCount(), c.expected.size() + 1) << c.stored;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(arguments.GetAt(UInt32(i + 1)).GetStdString(), c.expected[i]);
    }
}

TEST_F(ShellSettings, MouseModifiersAndTheVBOReset)
{
    CKUBODovanBrenikGame game;
    ASSERT_EQ(game.SetMouseModifiers(), noErr);
    // Comparing the whole call list shows that the engine was asked for the controller once and
    // for nothing else.
    EXPECT_EQ(engine_.calls, std::vector<std::string>{"EnsureGamePadController"});
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "MouseModifierMiddle"), 18432u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "MouseModifierRight"), 36864u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "MouseModifierLeftAndRight"), 8704u);

    // With no key to open, the reset reports an error. Once the key exists it succeeds by deleting
    // the value, not by storing a 0.
    EXPECT_NE(game.ResetVBOSetting(), 0); // no Direct3D key yet
    RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", "UseVBO", 1);
    EXPECT_EQ(game.ResetVBOSetting(), 0);
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", "UseVBO"));
}

// The number after the name selects the type, and with it what the pointer must refer to: 0 a
// CFString, 1 a DWORD, 2 a CFData and 3 a double. A mismatch is not caught by the compiler,
// because the pointer is untyped.
TEST_F(ShellSettings, PreferencesOfEachType)
{
    EXPECT_FALSE(CMacGame::GetPreference("Missing", 1, nullptr));
    // Runs before a game exists and only has to return without harm.
    CMacGame::SetPreference("NoInstance", 1, nullptr); // nothing to write to
    CKUBODovanBrenikGame game;

    const DWORD word = 42;
    CMacGame::SetPreference("Word", 1, &word);
    DWORD readWord = 0;
    EXPECT_TRUE(CMacGame::GetPreference("Word", 1, &readWord));
    EXPECT_EQ(readWord, 42u);

    const double real = 2.5;
    CMacGame::SetPreference("Real", 3, &real);
    double readReal = 0;
    EXPECT_TRUE(CMacGame::GetPreference("Real", 3, &readReal));
    EXPECT_DOUBLE_EQ(readReal, 2.5);

    CString text("feed text");
    CMacGame::SetPreference("Text", 0, text.GetCFString());
    CFStringRef readText = nullptr;
    ASSERT_TRUE(CMacGame::GetPreference("Text", 0, &readText));
    EXPECT_EQ(CString(readText, true).GetStdString(), "feed text");

    // The zero in the middle matters: a length of 3 on reading back shows that the data is not cut
    // short as a C string would be.
    const UInt8 bytes[3] = {1, 0, 3};
    CFDataRef data = CFDataCreate(nullptr, bytes, 3);
    CMacGame::SetPreference("Bytes", 2, data);
    // The test gives up its own reference before reading, so the stored value cannot depend on it.
    CFRelease(data);
    CFDataRef readData = nullptr;
    ASSERT_TRUE(CMacGame::GetPreference("Bytes", 2, &readData));
    ASSERT_EQ(CFDataGetLength(readData), 3);
    EXPECT_EQ(CFDataGetBytePtr(readData)[2], 3);
    // A CFData read back this way belongs to the caller, who has to release it.
    CFRelease(readData);

    DWORD untouched = 7;
    // Type 4 is not supported: the call fails and leaves the output variable at 7.
    EXPECT_FALSE(CMacGame::GetPreference("Word", 4, &untouched));
    EXPECT_EQ(untouched, 7u);
    // Writing null removes the preference, so the read that follows fails.
    CMacGame::SetPreference("Word", 1, nullptr);
    EXPECT_FALSE(CMacGame::GetPreference("Word", 1, &readWord));
}

TEST_F(ShellSettings, UserSupportFoldersArePrivate)
{
    CKUBODovanBrenikGame game;
    const CFile saves = game.GetUserSupportFolder(CString("SavedGames"), true);
    ASSERT_TRUE(saves.IsFolder());
    const std::string path = saves.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8);
    EXPECT_NE(path.find("Orvex Interactive/KUBO Dovan Brenik/SavedGames"), std::string::npos) << path;
    // Folders above the requested one are checked too, since parents created on the way must be
    // just as closed.
    for (const std::filesystem::path& folder :
         {std::filesystem::path(path), std::filesystem::path(path).parent_path().parent_path(),
          std::filesystem::path(path).parent_path().parent_path().parent_path()}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        // The mask 077 covers the group and other permission bits, so a folder with mode 0700
        // passes and one with 0755 fails.
        EXPECT_EQ(st.st_mode & 077, 0u) << folder;
    }
    // With false the path is only worked out; no folder is created.
    EXPECT_FALSE(game.GetUserSupportFolder(CString("NotMade"), false).Exists());

    // Both levels are missing at first, so the call has to make "One" before "Two".
    const CFile nested = game.GetSubfolder(CString("One"), CString("Two"), true);
    EXPECT_TRUE(nested.IsFolder());
    EXPECT_TRUE(std::filesystem::is_directory(SupportFolder() / "One" / "Two"));
    struct stat st {};
    ASSERT_EQ(::stat((SupportFolder() / "One" / "Two").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // The slash is added because the comparison expects the path in its folder form.
    EXPECT_EQ(game.GetSupportFolder(CString(), false), CFile(CString((SupportFolder().string() + "/").c_str()), kCFURLPOSIXPathStyle));
}

TEST_F(ShellSettings, SuspendOptionsKeepTheirDefaultsWhenMissing)
{
    CKUBODovanBrenikGame game;
    // Nothing is stored yet, so the results are the defaults: iTunes pausing on and an empty away
    // message.
    ASSERT_EQ(game.ReadSuspendOptions(), noErr);
    EXPECT_TRUE(CMacGameTestAccess::PauseITunes(game)); // the base table's 'itun'
    EXPECT_TRUE(CMacGameTestAccess::AwayMessage(game).IsEmpty());
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "PauseiTunes", 0);
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "SetiChatAway", 1);
    RegWriteString(HKEY_CURRENT_USER, SetupKey(), "iChatAwayMessage", CString("Playing"));
    // The same object reads again, which shows that stored values replace the defaults held from
    // the first read.
    ASSERT_EQ(game.ReadSuspendOptions(), noErr);
    EXPECT_FALSE(CMacGameTestAccess::PauseITunes(game));
    EXPECT_TRUE(CMacGameTestAccess::SetIChatAway(game));
    EXPECT_EQ(CMacGameTestAccess::AwayMessage(game).GetStdString(), "Playing");
}

} // namespace
