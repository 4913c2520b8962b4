/*
 * Drives CMacGame's start-up, game entry and shutdown by overriding its virtual steps and reading
 * back what happened. Subclasses answer property codes or record steps, and ShellDoubles holds the
 * shared results: the ordered call list, lobby records, movie languages and alert tables. A chain
 * test resets that state, calls Run() and compares the calls with the expected names; later tests
 * mostly call one method directly. The doubles and the argument list outlive a test, so one that
 * changes them must reset them first or put {"Game"} back afterwards.
 */
#include "platform/shell/CMacGame.h"

#include "Pellum/CHModule.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/shell/CGameRanger.h"
#include "platform/shell/CMacGameTestAccess.h"
#include "platform/shell/ShellDoubles.h"
#include "ry2api/rycore/rywinmain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>


namespace {

// Names in the exact order Run() must reach them when nothing fails and no launcher is involved.
// CheckForUpdates has no override in RecordingGame; the shell doubles put it into the same list.
// PauseOtherApplications has to stay last, because the launcher test inserts its two extra names
// just before the final element.
const std::vector<std::string> kStartupSteps = {
    "InitLanguage", "PrepareSettings", "RegisterDisplayModule", "MountDataImage", "MergeDefaultSettings",
    "ApplyGameCommandLine", "OpenExtraResources", "CheckSystem", "RunUpdater", "SelectDisplayAndShowOptions",
    "ShowSplash", "CheckForUpdates", "ReadSuspendOptions", "LinkFolders", "RepairPermissions", "StartupHook",
    "CheckDisplaySetup", "SetMouseModifiers", "PauseOtherApplications",
};
// These six follow start-up whether it succeeded or stopped early, so the failure tests append the
// whole list after the failing step.
const std::vector<std::string> kShutdownSteps = {
    "OnShutdownBegin", "RestoreDisplaysAtExit", "OnDisplaysRestored", "ExitQuickTime", "CloseResourceFile",
    "ShutdownCleanup",
};

// Every step of the chain recorded (into the shared call list) and answered
// from a table; the rest of the object is the base.
class RecordingGame : public CMacGame {
public:
    std::map<std::string, OSStatus> statuses;
    std::map<UInt32, SInt32> ints;

    SInt32 GetIntProperty(UInt32 code) override
    {
        auto found = ints.find(code);
        return found != ints.end() ? found->second : CMacGame::GetIntProperty(code);
    }

    OSStatus InitLanguage() override { return Step("InitLanguage"); }
    OSStatus PrepareSettings() override { return Step("PrepareSettings"); }
    OSStatus RegisterDisplayModule() override { return Step("RegisterDisplayModule"); }
    OSStatus MountDataImage() override { return Step("MountDataImage"); }
    OSStatus MergeDefaultSettings() override { return Step("MergeDefaultSettings"); }
    OSStatus ApplyGameCommandLine() override { return Step("ApplyGameCommandLine"); }
    OSStatus OpenExtraResources() override { return Step("OpenExtraResources"); }
    OSStatus CheckSystem() override { return Step("CheckSystem"); }
    OSStatus RunUpdater() override { return Step("RunUpdater"); }
    OSStatus SelectDisplayAndShowOptions() override { return Step("SelectDisplayAndShowOptions"); }
    void ShowSplash() override { Step("ShowSplash"); }
    OSStatus ReadSuspendOptions() override { return Step("ReadSuspendOptions"); }
    OSStatus LinkFolders() override { return Step("LinkFolders"); }
    OSStatus RepairPermissions() override { return Step("RepairPermissions"); }
    // Recorded first, then passed on to the real hook, whose status is returned. A status in the
    // table is dropped, which is why the failing-step test leaves this name out.
    OSStatus StartupHook() override
    {
        Step("StartupHook");
        return CMacGame::StartupHook();
    }
    OSStatus CheckDisplaySetup() override { return Step("CheckDisplaySetup"); }
    OSStatus SetMouseModifiers() override { return Step("SetMouseModifiers"); }
    // The real connection code still runs after the name is recorded; that is what puts
    // SetLobbyLaunchRecord and a lobby record into the doubles.
    OSStatus ConnectLauncherLobby(CGameRanger& launcher) override
    {
        Step("ConnectLauncherLobby");
        return CMacGame::ConnectLauncherLobby(launcher);
    }
    OSStatus PauseOtherApplications() override { return Step("PauseOtherApplications"); }
    void CallGameEntry() override { Step("CallGameEntry"); }
    void OnShutdownBegin() override { Step("OnShutdownBegin"); }
    void RestoreDisplaysAtExit() override { Step("RestoreDisplaysAtExit"); }
    void OnDisplaysRestored() override { Step("OnDisplaysRestored"); }
    void ExitQuickTime() override { Step("ExitQuickTime"); }
    void CloseResourceFile() override { Step("CloseResourceFile"); }
    void ShutdownCleanup() override { Step("ShutdownCleanup"); }

private:
    OSStatus Step(const std::string& name)
    {
        ShellDoubles().calls.push_back(name);
        auto found = statuses.find(name);
        return found != statuses.end() ? found->second : OSStatus(noErr);
    }
};

// Replaces the shared list, then takes the launcher's snapshot from it. The snapshot has to come
// last: CGameRanger would otherwise still hold the options of an earlier test.
void SetArguments(const std::vector<std::string>& items)
{
    CArgumentList& arguments = GetCommandLineArguments();
    arguments.Clear();
    for (const std::string& item : items)
        arguments.Add(CString(item.c_str()));
    CGameRanger::SnapshotArguments();
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Without(std::vector<std::string> list, const std::string& name)
{
    std::erase(list, name);
    return list;
}

class StartupChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellDoubles();
        SetArguments({"Game"});
    }
    void TearDown() override { SetArguments({"Game"}); }
};

TEST_F(StartupChain, RunsEveryStepInOrderThenTheLoopThenShutdown)
{
    RecordingGame game;
    EXPECT_EQ(game.Run(), noErr);
    const auto expected = Concat(Concat(kStartupSteps, {"CallGameEntry"}), kShutdownSteps);
    EXPECT_EQ(ShellDoubles().calls, expected);
}

TEST_F(StartupChain, FirstFailingStepEndsStartUpButNotShutdown)
{
    // Every step with a status; InitLanguage's is ignored, and RepairPermissions
    // stops start-up only with a non-zero 'rprm' (the base value is 1).
    for (const std::string& failing : kStartupSteps) {
        // These three can't fail through the status table: ShowSplash returns nothing, StartupHook
        // returns the base status, and CheckForUpdates takes its status from the doubles and has
        // its own test.
        if (failing == "ShowSplash" || failing == "CheckForUpdates" || failing == "StartupHook")
            continue;
        SCOPED_TRACE(failing);
        ResetShellDoubles();
        RecordingGame game;
        game.statuses[failing] = -27;
        const OSStatus status = game.Run();
        std::vector<std::string> expected;
        if (failing == "InitLanguage") {
            EXPECT_EQ(status, noErr);
            expected = Concat(Concat(kStartupSteps, {"CallGameEntry"}), kShutdownSteps);
        } else {
            EXPECT_EQ(status, -27);
            // The failing name is added before the loop breaks because Step records it too. For
            // MountDataImage this gives the first four start-up names followed by the six shutdown
            // names.
            for (const std::string& step : kStartupSteps) {
                expected.push_back(step);
                if (step == failing)
                    break;
            }
            expected = Concat(expected, kShutdownSteps);
        }
        EXPECT_EQ(ShellDoubles().calls, expected);
    }
}

TEST_F(StartupChain, UpdateCheckStatusStopsStartUp)
{
    ShellDoubles().updateCheckStatus = -128;
    RecordingGame game;
    EXPECT_EQ(game.Run(), -128);
    // Guards the index below: sizes are unsigned, so too short a list would wrap to a huge index.
    // The entry just in front of the six shutdown names is the last start-up step reached; with 20
    // calls it is index 13.
    ASSERT_GE(ShellDoubles().calls.size(), kShutdownSteps.size() + 1);
    EXPECT_EQ(ShellDoubles().calls[ShellDoubles().calls.size() - kShutdownSteps.size() - 1], "CheckForUpdates");
}

TEST_F(StartupChain, FailedPermissionRepairStopsOnlyWithRprm)
{
    struct Case {
        SInt32 rprm;
        OSStatus expected;
        bool entryCalled;
    };
    // The repair fails with -54 in all three cases; only 'rprm' changes. The 7 shows that the
    // setting counts as on for a non-zero value and not just for 1.
    for (const Case& c : {Case{0, noErr, true}, Case{1, -54, false}, Case{7, -54, false}}) {
        SCOPED_TRACE(c.rprm);
        ResetShellDoubles();
        RecordingGame game;
        game.ints[FourCharCodeOf("rprm")] = c.rprm;
        game.statuses["RepairPermissions"] = -54;
        EXPECT_EQ(game.Run(), c.expected);
        const auto& calls = ShellDoubles().calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "CallGameEntry"), c.entryCalled ? 1 : 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShutdownCleanup"), 1);
    }
}

TEST_F(StartupChain, UnderTheLauncherTheUpdaterIsSkippedAndTheLobbyConnected)
{
    struct Case {
        const char* option;
        bool launcher;
    };
    // The first two options mark a launch by the launcher, as host and as client. The third shares
    // the prefix but must leave the normal chain alone.
    for (const Case& c : {Case{"-grhost", true}, Case{"-grclient", true}, Case{"-grother", false}}) {
        SCOPED_TRACE(c.option);
        ResetShellDoubles();
        // Set anew on each pass because a launcher run is expected to remove it; the -grother run
        // has to leave it in place.
        setenv("DYLD_INSERT_LIBRARIES", "/tmp/inserted.so", 1);
        SetArguments({"Game", c.option, "-grname", "Ann", "-grport", "70000", "-grip", "10.0.0.2"});
        RecordingGame game;
        EXPECT_EQ(game.Run(), noErr);
        auto expected = kStartupSteps;
        if (c.launcher) {
            expected = Without(expected, "RunUpdater");
            // Inserting at end() - 1 puts both names between SetMouseModifiers and
            // PauseOtherApplications. ConnectLauncherLobby comes first because the override
            // records itself before the base code hands over the record.
            expected.insert(expected.end() - 1, {"ConnectLauncherLobby", "SetLobbyLaunchRecord"});
        }
        EXPECT_EQ(ShellDoubles().calls, Concat(Concat(expected, {"CallGameEntry"}), kShutdownSteps));
        EXPECT_EQ(std::getenv("DYLD_INSERT_LIBRARIES") == nullptr, c.launcher);
        if (c.launcher) {
            ASSERT_EQ(ShellDoubles().lobbyRecords.size(), 1u);
            const LobbyLaunchRecord& record = ShellDoubles().lobbyRecords[0];
            EXPECT_EQ(record.isHost, std::string(c.option) == "-grhost" ? 1 : 0);
            EXPECT_EQ(record.maxPlayers, 5);
            EXPECT_EQ(record.gameTitle, CString("My Game"));
            EXPECT_TRUE(record.secondName.IsEmpty());
            EXPECT_EQ(record.playerName, CString("Ann"));
            EXPECT_EQ(record.hostAddress, CString("10.0.0.2"));
            // 70000 doesn't fit in 16 bits; what remains is 70000 - 65536 = 4464.
            EXPECT_EQ(record.port, 4464);
        }
    }
    // The last case leaves the variable set, so it has to be removed by hand before other tests
    // run.
    unsetenv("DYLD_INSERT_LIBRARIES");
}

TEST_F(StartupChain, LauncherDetailsComeFromTheSnapshotNotTheRebuiltList)
{
    SetArguments({"Game", "-grclient", "-grtitle", "Arena"});
    // The command-line step rebuilds the list; the launcher still sees its options.
    GetCommandLineArguments().Clear();
    // Added directly and not through SetArguments, which would take a new snapshot and lose the
    // -grclient and -grtitle options this test is about.
    GetCommandLineArguments().Add(CString("Game"));
    RecordingGame game;
    EXPECT_EQ(game.Run(), noErr);
    ASSERT_EQ(ShellDoubles().lobbyRecords.size(), 1u);
    EXPECT_EQ(ShellDoubles().lobbyRecords[0].gameTitle, CString("Arena"));
    EXPECT_EQ(ShellDoubles().lobbyRecords[0].isHost, 0);
}

TEST_F(StartupChain, FailedStepAndItsStatusAreLogged)
{
    CDebugLog* log = CDebugLog::GetInstance();
    // The log object is shared, so its outputs are kept here and restored once the text has been
    // captured.
    const UInt32 outputs = log->GetOutputs();
    log->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    {
        RecordingGame game;
        game.statuses["CheckSystem"] = -27;
        game.Run();
    }
    std::fflush(stderr);
    const std::string gLogText = testing::internal::GetCapturedStderr();
    log->SetOutputs(outputs);
    EXPECT_NE(gLogText.find("CheckSystem (-27)"), std::string::npos) << gLogText;
}

TEST(CMacGameInstance, PublishedFromConstructionToDestruction)
{
    EXPECT_EQ(CMacGame::GetInstance(), nullptr);
    {
        CMacGame game;
        EXPECT_EQ(CMacGame::GetInstance(), &game);
    }
    EXPECT_EQ(CMacGame::GetInstance(), nullptr);
}

// A subclass whose own property answers differ from the base table.
class OwnPropertiesGame : public CMacGame {
public:
    // Turns both answers round: the base pauses iTunes and sets no iChat away status, while this
    // class answers 0 for 'itun' and 1 for 'icht'.
    SInt32 GetIntProperty(UInt32 code) override
    {
        if (code == FourCharCodeOf("itun") || code == FourCharCodeOf("icht"))
            return code == FourCharCodeOf("itun") ? 0 : 1;
        return CMacGame::GetIntProperty(code);
    }
};

// While the base constructor runs, the object is still a CMacGame, so C++ resolves a virtual
// GetIntProperty call to the base version. The flags therefore keep the base values even though
// later calls on the object reach the subclass.
TEST(CMacGameConstruction, InitialStateComesFromTheBaseTable)
{
    OwnPropertiesGame game;
    const UInt8* area = CMacGameTestAccess::SaveArea(game);
    for (size_t i = 0; i < CMacGame::kDisplaySaveAreaSize; ++i)
        ASSERT_EQ(area[i], 0x88) << i;
    EXPECT_EQ(CMacGameTestAccess::ResourceFile(game), -1);
    // The base answers, not the subclass's.
    EXPECT_TRUE(CMacGameTestAccess::PauseITunes(game));
    EXPECT_FALSE(CMacGameTestAccess::SetIChatAway(game));
    EXPECT_TRUE(CMacGameTestAccess::QuitAllowed(game));
    EXPECT_TRUE(CMacGameTestAccess::UseUpdater(game));
    EXPECT_FALSE(CMacGameTestAccess::Suspended(game));
    EXPECT_FALSE(CMacGameTestAccess::DisplaysCaptured(game));
    EXPECT_EQ(CMacGameTestAccess::Gamma(game), 1.0);
    EXPECT_TRUE(game.IsFullScreen());
    EXPECT_EQ(game.GetMainWindow(), nullptr);
    EXPECT_EQ(game.GetGLContext(), nullptr);
    EXPECT_EQ(CMacGameTestAccess::MountedImages(game), 0u);
    EXPECT_EQ(CMacGameTestAccess::AwayMessage(game), GetIndexedString(1008, 74));
}

// Records how the game's entry was called.
struct EntryCall {
    int count = 0;
    HINSTANCE instance = nullptr;
    // Starts non-null so that the null the entry must receive can be told from a field that was
    // left unset; show starts at -1 for the same reason.
    HINSTANCE previous = reinterpret_cast<HINSTANCE>(1);
    std::string commandLine;
    int show = -1;
} gEntry;

// Has the WinMain-style signature used behind the 'main' property. The command line is copied into
// a std::string, so the checks don't depend on how long the caller's buffer lives.
int RecordingEntry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    ++gEntry.count;
    gEntry.instance = instance;
    gEntry.previous = previous;
    gEntry.commandLine = commandLine;
    gEntry.show = show;
    return 7;
}

class EntryGame : public CMacGame {
public:
    FunctionProperty GetFunctionProperty(UInt32 code) override
    {
        if (code == FourCharCodeOf("main"))
            return reinterpret_cast<FunctionProperty>(&RecordingEntry);
        return CMacGame::GetFunctionProperty(code);
    }
};

TEST(CallGameEntry, JoinsTheArgumentsAfterTheProgramName)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string commandLine;
    };
    // The program name is dropped and the rest joined with single spaces, without quoting. An
    // empty argument still gets its separators, so "b c", an empty one and "d" give two spaces
    // before the d.
    const Case cases[] = {
        {{"Game"}, ""},
        {{"Game", "-Windowed"}, "-Windowed"},
        {{"Game", "a", "b c", "", "d"}, "a b c  d"},
    };
    for (const Case& c : cases) {
        gEntry = EntryCall();
        SetArguments(c.arguments);
        EntryGame game;
        game.CallGameEntry();
        EXPECT_EQ(gEntry.count, 1);
        EXPECT_EQ(gEntry.commandLine, c.commandLine);
        EXPECT_EQ(gEntry.instance, HINSTANCE(GetModuleHandleA(nullptr)));
        EXPECT_NE(gEntry.instance, nullptr);
        EXPECT_EQ(gEntry.previous, nullptr);
        EXPECT_EQ(gEntry.show, 0);
    }
    SetArguments({"Game"});
}

TEST(CallGameEntry, NothingIsCalledWithoutAnEntry)
{
    gEntry = EntryCall();
    CMacGame game;
    // The base has no 'main' property, so CallGameEntry must return without a call and the count
    // stays at 0.
    EXPECT_EQ(game.GetFunctionProperty(FourCharCodeOf("main")), nullptr);
    game.CallGameEntry();
    EXPECT_EQ(gEntry.count, 0);
}

TEST(CallGameEntry, RunsFromTheMainLoopTimer)
{
    ResetShellDoubles();
    gEntry = EntryCall();
    SetArguments({"Game", "x"});
    // Only the entry is real; every step is recorded.
    class Game : public RecordingGame {
        // Undoes the recording override, so Run() reaches the real CallGameEntry and through it
        // RecordingEntry. The count of 1 below shows that one Run() enters the game once.
        void CallGameEntry() override { CMacGame::CallGameEntry(); }
        FunctionProperty GetFunctionProperty(UInt32 code) override
        {
            return code == FourCharCodeOf("main") ? reinterpret_cast<FunctionProperty>(&RecordingEntry)
                                                   : CMacGame::GetFunctionProperty(code);
        }
    } game;
    EXPECT_EQ(game.Run(), noErr);
    EXPECT_EQ(gEntry.count, 1);
    EXPECT_EQ(gEntry.commandLine, "x");
    SetArguments({"Game"});
}

class ExtraResourcesGame : public CMacGame {
public:
    SInt32 bloc = 0;
    const char* pattern = nullptr;
    SInt32 GetIntProperty(UInt32 code) override
    {
        if (code == FourCharCodeOf("bloc"))
            return bloc;
        if (code == FourCharCodeOf("gert"))
            return 2000;
        return CMacGame::GetIntProperty(code);
    }
    const char* GetStringProperty(UInt32 code) override
    {
        return code == FourCharCodeOf("mspt") ? pattern : CMacGame::GetStringProperty(code);
    }
};

TEST(OpenExtraResources, HandsTheLanguageToTheMoviesWith99AsZero)
{
    struct Case {
        const char* setting;
        SInt32 language;
    };
    // 99 is turned into 0 before the movie code gets it, 11 passes unchanged, and an empty setting
    // also gives 0.
    for (const Case& c : {Case{"99", 0}, Case{"11", 11}, Case{"0", 0}, Case{"", 0}}) {
        ResetShellDoubles();
        ShellDoubles().languageSetting = CString(c.setting);
        ExtraResourcesGame game;
        EXPECT_EQ(game.OpenExtraResources(), noErr);
        EXPECT_EQ(ShellDoubles().movieLanguages, std::vector<SInt32>{c.language}) << c.setting;
        EXPECT_TRUE(ShellDoubles().alertTables.empty());
    }
}

TEST(OpenExtraResources, TestDialogsShowTheFrameworkThenTheGameTable)
{
    ResetShellDoubles();
    SetArguments({"Game", "-testdialogs"});
    ExtraResourcesGame game;
    EXPECT_EQ(game.OpenExtraResources(), noErr);
    EXPECT_EQ(ShellDoubles().alertTables, (std::vector<SInt16>{1000, 2000}));
    SetArguments({"Game"});
}

TEST(OpenExtraResources, ResourceFileStaysClosedWithBlocOrWithoutAFile)
{
    ResetShellDoubles();
    ShellDoubles().currentLanguageName = CString("English");
    struct Case {
        SInt32 bloc;
        const char* pattern;
    };
    // The cases cover 'bloc' switched on, a pattern whose file isn't there, and no pattern at all.
    // Each must return noErr, since an absent resource file doesn't stop start-up, and leave the
    // file reference at -1.
    for (const Case& c : {Case{1, "Missing\\%s.rsrc"}, Case{0, "Missing\\%s.rsrc"}, Case{0, nullptr}}) {
        ExtraResourcesGame game;
        game.bloc = c.bloc;
        game.pattern = c.pattern;
        EXPECT_EQ(game.OpenExtraResources(), noErr);
        EXPECT_EQ(CMacGameTestAccess::ResourceFile(game), -1);
    }
}

} // namespace
