/*
 * Drives the permanent load against a small in-memory buffer and checks the order of its steps,
 * what it takes from the buffer and the globals it leaves behind. One fixture swaps the
 * framework's memory pointers for its own arena and parks the background thread behind a gate, so
 * a posted load can be seen waiting before it is let run. A second fixture built on it also keeps
 * the game id and player count, for tests that run the load as different games. Steps are observed
 * through the recorder rec_, whose real list names those whose effects a test checks. Tests that
 * call LoadPermData_Main or LoadPermData_Part2 directly run on the test's own thread and need no
 * open gate.
 */
#include "game/app/GameCoreTestSupport_test.h"
#include "game/front-end/AreaLoading.h"

#include "game/app/EngineSteps.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/builder/BuilderSteps.h"
#include "game/gizmos/GizmoSteps.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "sample/writers/RySceneWriter.h"
#include "gameapi/lights/DynamicLights.h"
#include "ry2api/ry3d/ryframestate.h"

#include "game/characters/Players.h"
#include "game/app/GameIdentity.h"
#include "game/app/GameRules.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PermResources.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rysound3/rysamplebank.h"
#include "game/sound/MusicListTestSupport_test.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/LevelPaths.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using game_test::GameCoreTest;

// The engine's background thread, held at a gate: a job posted while it is
// shut waits in the queue until the test opens it.
std::atomic<bool> gGateEntered{false};
std::atomic<bool> gGateOpen{false};
// Posts a job that spins until gGateOpen is set, which occupies the background thread. Jobs posted
// afterwards stay queued, so a test can look at the state between posting the load and running it.
// Whoever calls this must set gGateOpen before the next flush, or the flush waits on a job that
// cannot end.
void HoldTheBackgroundThread()
{
    ry::test::EnsureMainThread();
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    // Earlier jobs finish before the flags are reset; a gate job still spinning would otherwise
    // see the gate shut again and never leave.
    RyBgProcFlush();
    gGateEntered = false;
    gGateOpen = false;
    RyBgProcPost(
        [](RyBgProcMessage*) {
            gGateEntered = true;
            while (!gGateOpen.load())
                std::this_thread::yield();
        },
        nullptr, nullptr, 0);
    // Returning before the job has started would leave it in the pending count, and the tests
    // compare that count with exact numbers.
    while (!gGateEntered.load())
        std::this_thread::yield();
}
// Counts jobs still waiting. The gate job has already been taken off the queue, so the count is 0
// right after the hold and 2 after a background LoadPermData.
int32_t QueuedBackgroundJobs() { return int32_t(RyBgProcGlobal()->pending.load()); }

// The game's sound system on the engine's sound emulation, its table holding
// one sample kept resident ("global") that is not loaded yet; its file lies
// below the test's data root. Everything comes back when it goes.
class UnloadedGlobalSample {
public:
    explicit UnloadedGlobalSample(const ry::test::FileLayerRoot& root)
    {
        host::sound::SetManualOutput(true);
        RySoundRegistryInit(false);
        RySoundInit(3, 1, 1, 2, 48, 0);
        sound_ = std::make_unique<SoundInterface>();
        SoundInterface_Setup(sound_.get());
        // The sample and the config that names it must both be on disc before the table is loaded
        // from them. The word global marks the sample as resident, which is what the load later
        // asks for.
        root.Write("sfx/late.wav", ry::test::Wav(std::string(2000, '\0')));
        root.Write("audio/audio.cfg", "BasePath sfx\\\nSample name late fname late.wav global\n");
        SoundInterface_LoadSampleTable(sound_.get());
        // LoadPermData passes gSoundSystem to the resident request, so the global has to point at
        // this object while the test runs.
        kept_ = gSoundSystem;
        gSoundSystem = sound_.get();
    }
    ~UnloadedGlobalSample()
    {
        // The global goes back first, so it never points at the destroyed interface.
        gSoundSystem = kept_;
        sound_.reset();
        RySoundVoicesStopAll();
        rySoundVoices.directSound = rySoundSystem.directSound;
        RySoundDestroy(&rySoundSystem);
        RySoundRegistryFree();
    }
    UnloadedGlobalSample(const UnloadedGlobalSample&) = delete;
    UnloadedGlobalSample& operator=(const UnloadedGlobalSample&) = delete;
    // False both when the table has no sample named late and when its data is not in memory yet;
    // the index test keeps a negative index away from the array.
    bool Loaded() const
    {
        const int32_t i = Sfx_FindSampleIndex(sound_.get(), "late");
        return i >= 0 && RySampleIsLoaded(sound_->samples[i].Handle()) == 1;
    }

private:
    std::unique_ptr<SoundInterface> sound_;
    SoundInterface* kept_ = nullptr;
};

// Gives each test an empty permanent buffer of its own. Whatever the load places there dies with
// the fixture, so globals that point into the arena have to be reset before the test ends.
class PermDataTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        FrameworkFrameState& f = gKuboGameFramework.frame;
        saved_[0] = f.memoryStart;
        saved_[1] = f.memoryCurrent;
        saved_[2] = f.memoryEnd;
        // 1 << 16 is 65536 bytes, all zero. The size matters to the pak test, which needs a
        // 1000-byte pak to fit and a 1 MiB one not to.
        arena_.assign(1 << 16, 0);
        f.memoryStart = f.memoryCurrent = arena_.data();
        f.memoryEnd = arena_.data() + arena_.size();
        HoldTheBackgroundThread();
        rec_.real = {"Game_Configure", "LevelHackData", "OldLevelHackData", "NoiseTable"};
        // Game_Configure reads this file during the load; die_air auto is what makes dieAirMode 2
        // in the checks below.
        root_.Write("stuff\\game.txt", "die_air auto\n");
        GameRules_ResetDefaults();
    }
    void TearDown() override
    {
        // The gate opens before the flush, which would otherwise never return. The flush comes
        // before the pointers are restored, because a load still queued would then take its memory
        // from the framework's real buffer.
        gGateOpen = true;
        RyBgProcFlush();
        FrameworkFrameState& f = gKuboGameFramework.frame;
        f.memoryStart = saved_[0];
        f.memoryCurrent = saved_[1];
        f.memoryEnd = saved_[2];
        GameRules_ResetDefaults();
        // The load leaves these pointing into the arena or at its hooks.
        gStillRenderer = StillRenderer{};
        Framework_SetButtonNameHook(nullptr);
        RySetLoadingFinished(0);
        GameCoreTest::TearDown();
    }
    // The range is half open: the address one past the last byte counts as outside.
    bool InArena(const void* p) const
    {
        auto* b = static_cast<const uint8_t*>(p);
        return b >= arena_.data() && b < arena_.data() + arena_.size();
    }

    ry::test::FileLayerRoot root_;
    std::vector<uint8_t> arena_;
    // Holds the framework's start, current and end pointers, in that order.
    uint8_t* saved_[3] = {};
};

TEST_F(PermDataTest, TheBackgroundPathReturnsAtOnceAndTheFlagComesLast)
{
    WorldInfo world;
    // A world that is not null beforehand shows that the background path clears it and leaves it
    // cleared.
    gCurrentWorld = &world;
    KuboGameThing* thing = KuboGameThing_Instance();
    UnloadedGlobalSample resident(root_);
    ASSERT_FALSE(resident.Loaded());
    LoadPermData();
    EXPECT_EQ(thing->mode, kModeLegal);
    EXPECT_FALSE(PermData_IsLoaded());
    EXPECT_EQ(gCurrentWorld, nullptr);
    ASSERT_EQ(QueuedBackgroundJobs(), 2) << "the load and the resident samples wait for the background thread";

    // Starts true, so the check fails too if the last step is never seen.
    bool loadedAtLastStep = true;
    rec_.onStep = [&](const std::string& name) {
        if (name == "ControlsOverlay_Configure")
            loadedAtLastStep = PermData_IsLoaded();
    };
    // From here the load runs on the background thread, and the flush returns once both jobs are
    // done.
    gGateOpen = true;
    RyBgProcFlush();
    EXPECT_TRUE(resident.Loaded()) << "the resident sample was asked for";
    EXPECT_FALSE(loadedAtLastStep);
    EXPECT_TRUE(PermData_IsLoaded());
    EXPECT_TRUE(rec_.InOrder({"KuboGameText.LoadFont", "LoadThingsScene", "LevelHackData", "ConfigureCharacterList",
                              "Levels_ConfigureList", "Areas_ConfigureList", "Game_InstallHooks",
                              "theInteractiveDisplayManager.InitializePerm", "Perm:LoadCharacters",
                              "SpecialMoves_Configure", "Game_Configure", "ControlsOverlay_Configure"}));
    EXPECT_EQ(gGameConfig.dieAirMode, 2); // the file overrides the installed values
    EXPECT_TRUE(InArena(gPermBlocks.levelHackData));
    EXPECT_TRUE(InArena(gPermBlocks.oldLevelHackData));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*PermBuffer_Cursor()) % 16, 0u);
    EXPECT_EQ(ryEngineWords2.loadingFinished, 1);
    EXPECT_EQ(gLegalScreenState, 0); // the legal screen's own machine moves it
    // The background load makes the start-up cutscene the legal screen waits for.
    ASSERT_NE(gStartupCutscene.load(), nullptr);
    EXPECT_EQ(gStartupCutscene.load(), static_cast<StartupCutscene*>(gStartUpCutscene));
}

// The gate stays shut throughout, so a load that is finished on return must have run on the
// calling thread. This path also puts the current world back and sets the legal screen's state to
// 5 itself.
TEST_F(PermDataTest, WithTheVetoTheLoadCompletesInside)
{
    WorldInfo world;
    gCurrentWorld = &world;
    gPermBackgroundVeto = 1;
    LoadPermData();
    EXPECT_EQ(QueuedBackgroundJobs(), 0);
    EXPECT_TRUE(PermData_IsLoaded());
    EXPECT_EQ(gLegalScreenState, 5);
    EXPECT_EQ(KuboGameThing_Instance()->mode, kModeStartGame);
    EXPECT_EQ(gCurrentWorld, &world);
    EXPECT_EQ(gGameConfig.dieAirMode, 2);
}

TEST_F(PermDataTest, TheEngineStepsOfTheLoadTakeTheirPartOfTheBuffer)
{
    uint8_t* const before = *PermBuffer_Cursor();
    DynamicLights_Init();
    EXPECT_EQ(dynamicLights.capacity, 64);
    EXPECT_GT(*PermBuffer_Cursor(), before);
    EXPECT_LE(*PermBuffer_Cursor(), *PermBuffer_End());
    // The pool's storage lies in the arena, so the global is emptied before that memory goes.
    dynamicLights = DynamicLightPool{};

    // No save-icon scene file: nothing taken, nothing added.
    uint8_t* const at = *PermBuffer_Cursor();
    SaveIcon_LoadScene();
    EXPECT_EQ(gSaveIconScene, nullptr);
    EXPECT_EQ(*PermBuffer_Cursor(), at);
}

TEST_F(PermDataTest, TheBuilderDefaultSceneStaysInTheSceneTableUnderThePathBuilderLevelsAskFor)
{
    Builder_LoadDefaultScene(); // no file: nothing kept
    EXPECT_EQ(gBuilderDefaultScene, nullptr);
    EXPECT_EQ(gBuilderDefaultSceneSlot, -1);

    // The file on disc carries the _ruv suffix while the slot is expected to keep the plain path,
    // since that is the name later lookups use.
    root_.Write("levels\\builder\\builderdefault\\builderdefault_ruv.gsc",
                ry::test::OneSpecialScene("Floor")); // the platform name
    Builder_LoadDefaultScene();
    ASSERT_NE(gBuilderDefaultScene, nullptr);
    EXPECT_TRUE(InArena(gBuilderDefaultScene));
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, gBuilderDefaultSceneSlot);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->path, "levels\\builder\\builderdefault\\builderdefault.gsc");
    EXPECT_EQ(reinterpret_cast<RyGScene*>(slot->scene), gBuilderDefaultScene);
    // The table entry goes before the scene is destroyed, so the slot never refers to a dead
    // scene.
    SceneTable_RemoveScene(&gLevelEditor, gBuilderDefaultSceneSlot, nullptr);
    // The permanent memory goes with the fixture: nothing may draw from it.
    RySceneDestroy(gBuilderDefaultScene);
    gBuilderDefaultScene = nullptr;
    gBuilderDefaultSceneSlot = -1;
}

TEST_F(PermDataTest, TheLineOfSightTableIsClearedAndTheScriptsReadIt)
{
    uint8_t* const at = *PermBuffer_Cursor();
    // The arena starts out zero, so without this fill the clearing could not be seen. The extra 32
    // bytes cover a table that starts a little above the cursor for alignment.
    std::memset(at, 0xAB, kBlowupLineOfSightBytes + 32);
    GizBlowup_InitLOS();
    ASSERT_NE(gBlowupLineOfSight, nullptr);
    auto* table = reinterpret_cast<uint8_t*>(gBlowupLineOfSight);
    EXPECT_GE(table, at);
    EXPECT_GE(*PermBuffer_Cursor(), table + kBlowupLineOfSightBytes);
    for (size_t i = 0; i < kBlowupLineOfSightBytes; ++i)
        ASSERT_EQ(table[i], 0) << i;
    EXPECT_EQ(gAIGameWorld.lineOfSight, gBlowupLineOfSight);

    // Out of room: no table, and the scripts see none.
    uint8_t* const end = *PermBuffer_End();
    *PermBuffer_End() = *PermBuffer_Cursor() + 64;
    // With 64 bytes left the allocation fails, and the pointers from the first call must be
    // replaced by null rather than kept.
    GizBlowup_InitLOS();
    EXPECT_EQ(gBlowupLineOfSight, nullptr);
    EXPECT_EQ(gAIGameWorld.lineOfSight, nullptr);
    *PermBuffer_End() = end;
}

TEST_F(PermDataTest, TheLevelsPakBorrowsTheTopAndGivesItBack)
{
    gEngineDiscLayout = 1;
    // The level text pak on disc, its one file padded to a known size.
    std::string pak = LevelsTest_OneFilePak("d\\lev.txt", "farclip 99\n");
    // The first pak gives the size without padding. If it were 200 bytes, 800 semicolons would be
    // added to reach 1000.
    pak = LevelsTest_OneFilePak("d\\lev.txt", "farclip 99\n" + std::string(1000 - pak.size(), ';'));
    ASSERT_EQ(pak.size(), 1000u);
    root_.Write("levels\\LEVELSTXT.pak", pak);
    uint8_t* const endBefore = gKuboGameFramework.frame.memoryEnd;
    uint8_t* endDuring = nullptr;
    std::string imageDuring;
    rec_.onStep = [&](const std::string& name) {
        if (name != "Areas_ConfigurePlayersAndResidents")
            return;
        endDuring = gKuboGameFramework.frame.memoryEnd;
        // Without a borrow the end is the arena's own end, and reading 12 bytes there would run
        // past it.
        if (endDuring != endBefore)
            imageDuring.assign(reinterpret_cast<const char*>(endDuring), 12);
    };
    LoadPermData_Part2();
    EXPECT_EQ(gKuboGameFramework.frame.memoryEnd, endBefore);
    ASSERT_NE(endDuring, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(endDuring) % 16, 0u);
    // The pak is placed at end - 1016 and rounded up to 16, a move of 0 to 15 bytes, so its last
    // byte lies at most 16 bytes below the old end. With an end that is a multiple of 16 the start
    // is end - 1008, and 8 bytes stay free above the pak.
    EXPECT_GE(endDuring + pak.size(), endBefore - 16);
    EXPECT_LE(endDuring + pak.size(), endBefore);
    EXPECT_EQ(imageDuring, pak.substr(0, 12)) << "the pak's header lies at the borrowed top";

    // A pak that does not fit above the cursor is read as loose files.
    root_.Write("levels\\LEVELSTXT.pak", std::string(1 << 20, '\0'));
    // Cleared so that the second pass has to record the end again. 1 MiB exceeds the room in the
    // arena, so nothing is borrowed and the step sees the unchanged end.
    endDuring = nullptr;
    LoadPermData_Part2();
    EXPECT_EQ(endDuring, endBefore);
    EXPECT_EQ(gKuboGameFramework.frame.memoryEnd, endBefore);
}

} // namespace

namespace {

// Adds the game id and player count to what is restored, since the tests overwrite both to steer
// the steps that depend on them.
class PermStepsTest : public PermDataTest {
protected:
    void SetUp() override
    {
        PermDataTest::SetUp();
        savedId_ = GameId_Index;
        savedPlayers_ = gPlayerCount;
    }
    void TearDown() override
    {
        GameId_Index = savedId_;
        gPlayerCount = savedPlayers_;
        gGameSplitScreenFlag = 0;
        PermDataTest::TearDown();
    }
    int32_t savedId_ = 1;
    int32_t savedPlayers_ = 0;
};

TEST_F(PermStepsTest, OtherGamesSkipTheDoorNetworksMixerPotionsAndShopAndTheStagesStayInOrder)
{
    for (int32_t id : {1, 2}) {
        GameId_Index = id;
        // Names left from game 1 would make Saw report the skipped steps for game 2 as well.
        rec_.steps.clear();
        LoadPermData_Main(0);
        for (const char* name : {"theDoorSystem.InitializePerm", "GizmoInterfaceMixer::InitFont3D",
                                 "GizmoInterfaceMixer::InitPotionTable", "SpellShop_Load"})
            EXPECT_EQ(rec_.Saw(name), id == 1) << name << " for game " << id;
        EXPECT_TRUE(rec_.InOrder({"Levels_ConfigureList", "LevelHandlers", "Areas_ConfigureList", "AreaHandlers",
                                  "CharPivot_Init", "MessagesAndPickups", "PickupsAndVehicles", "Version_Load",
                                  "LoadPermData_Part1", "rtlInitDynamic", "NoiseTable", "AnimatedTextures",
                                  "SecurityDoorSys_Init", "CreaturesAndSplitScreen", "GizBlowup_InitLOS",
                                  "theInteractiveDisplayManager.InitializePerm", "IconTemplate_LoadMask",
                                  "CharConfig_ConfigureAll", "CharacterHooks", "CharSys_RegisterGameClasses",
                                  "ProjectArchive", "ExtraModelList_CreateMaster", "PermResourceContext",
                                  "CharacterProjects", "FinishProjects", "Perm:LoadCharacters",
                                  "Collection_Create***", "Areas_ConfigurePlayersAndResidents",
                                  "SpecialMoves_Configure", "AbilityLookups", "LevelCompleteMusic",
                                  "Game_Configure", "ControlsOverlay_Configure"}))
            << "game " << id;
    }
}

// Once the area list and its handlers are in, the area loader is handed the first-level name: the built-in
// one, since neither game object names its own.
TEST_F(PermStepsTest, TheAreaLoaderGetsTheFirstLevelNameOnceItsListIsIn)
{
    const char* const savedName = gAreaLoad.firstLevelName;
    rec_.real = {"Areas_SetFirstLevelName"};
    for (int32_t id : {1, 2}) {
        GameId_Index = id;
        // Reset for each id, so the name found afterwards comes from this pass and not the one
        // before.
        gAreaLoad.firstLevelName = nullptr;
        rec_.steps.clear();
        LoadPermData_Main(0);
        EXPECT_TRUE(rec_.InOrder({"Areas_ConfigureList", "AreaHandlers", "Areas_SetFirstLevelName", "Game_InstallHooks"}))
            << "game " << id;
        EXPECT_EQ(rec_.Count("Areas_SetFirstLevelName"), 1);
        EXPECT_STREQ(gAreaLoad.firstLevelName, "titles") << "game " << id;
    }
    gAreaLoad.firstLevelName = savedName;
}

TEST_F(PermStepsTest, TheSplitScreenFlagNeedsThisGameAndMoreThanFivePlayers)
{
    rec_.real = {"CreaturesAndSplitScreen"};
    struct Case {
        int32_t id, players;
        uint8_t flag;
    } cases[] = {{1, 6, 1}, {1, 5, 0}, {2, 8, 0}};
    for (const Case& c : cases) {
        GameId_Index = c.id;
        gPlayerCount = c.players;
        // 9 is a value the step never writes, so even the cases expecting 0 prove that the flag
        // was set. Five players are not enough because the test is greater than 5, and game 2 gets
        // 0 even with 8.
        gGameSplitScreenFlag = 9;
        LoadPermData_Main(0);
        EXPECT_EQ(gGameSplitScreenFlag, c.flag) << c.id << " " << c.players;
    }
}

TEST(PermProjects, EightSuffixesForThisGameAndOneForOthersAndNoPathIsCut)
{
    char paths[kPermProjectsMax][kPermProjectPathBytes];
    ASSERT_EQ(PermData_ProjectPaths(1, "chars\\", paths), 8);
    const char* expected[] = {"vehicles", "creatures", "faces", "misc", "small", "skirt", "generic", "builder"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::string(paths[i]), std::string("chars\\dovan_") + expected[i] + ".apj");
    ASSERT_EQ(PermData_ProjectPaths(3, "c\\", paths), 1);
    EXPECT_STREQ(paths[0], "c\\dovan_all.apj");
    // 250 letters plus dovan, the shortest suffix _misc and .apj make 264 characters, over the 255
    // that fit with the terminator. All eight paths are therefore skipped and the count is 0.
    EXPECT_EQ(PermData_ProjectPaths(1, std::string(250, 'f').c_str(), paths), 0);
    ASSERT_EQ(PermData_ProjectPaths(2, nullptr, paths), 1);
    EXPECT_STREQ(paths[0], "dovan_all.apj");
}

// 0x3FF has every bit below 0x400 but not that one, so its level is passed over, while 0x401 shows
// that other bits do no harm. The step belongs to the second part, so LoadPermData_Part2 alone is
// enough to reach it.
TEST_F(PermStepsTest, OnlyLevelsWithFlag0x400GetTheLevelCompleteTracks)
{
    rec_.real = {"LevelCompleteMusic"};
    LevelRecord levels[3];
    levels[0].flags = 0x400;
    levels[1].flags = 0x3FF;
    levels[2].flags = 0x401;
    gLevels = levels;
    gLevelCount = 3;
    // Level_Complete appears as QUIET, ACTION and NOMUSIC, matching the kinds 1, 2 and 32 below.
    // The other quiet track stands before it, so taking the first quiet entry would give the wrong
    // index.
    const CurrentMusicList music("ALBUM level\nQUIET Other\nQUIET Level_Complete\nACTION Level_Complete\n"
                                 "NOMUSIC Level_Complete\n");
    LoadPermData_Part2();
    const uint32_t kinds[3] = {1, 2, 32};
    for (int i : {0, 2})
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(levels[i].completeMusic[k].current, 0) << i;
            EXPECT_EQ(levels[i].completeMusic[k].current, music.Find(kinds[k], "Level_Complete")) << i;
            EXPECT_EQ(levels[i].completeMusic[k].copy, levels[i].completeMusic[k].current);
        }
    // The skipped level keeps -1, the value of a track that was never looked up.
    EXPECT_EQ(levels[1].completeMusic[0].current, -1);
    // The records are on this function's stack, so the global must let go of them before it
    // returns.
    gLevels = nullptr;
    gLevelCount = 0;
}

// Level paths name their kinds; the kinds have ids only once the load has registered them.
TEST_F(PermStepsTest, TheLoadRegistersThePathKindsSoNamedKindsGetTheirIds)
{
    rec_.real = {"PathKinds_Register"};
    // Takes away the table and then every id, as an earlier load in the same run may have set
    // them. The lookup that gives 0 confirms the clean start.
    PathKinds_Register(nullptr);
    for (const PathKindRow* row = kGamePathKinds; row->name; ++row)
        *row->id = kPathKindNone;
    ASSERT_EQ(PathKinds_FindByName("PushObstacle"), 0);
    LoadPermData_Main(0);
    EXPECT_EQ(gPathKindFlock, 1);
    EXPECT_EQ(gPathKindPushObstacle, 3);
    // Names match whatever their case, and a name missing from the table gives 0 rather than an
    // error.
    EXPECT_EQ(PathKinds_FindByName("pushobstacle"), gPathKindPushObstacle);
    EXPECT_EQ(PathKinds_FindByName("Wander"), 8);
    EXPECT_EQ(PathKinds_FindByName("no_such_kind"), 0);
}

TEST_F(PermStepsTest, TheThingsSceneIsHandedToTheFrameworkAndThePoolsResetBeforeTheMarkers)
{
    rec_.real = {"LoadThingsScene", "AnimatedTextures"};
    *PermBuffer_Cursor() += 1;
    // One entry is taken from the pool so that the zero checked after the load shows a reset.
    RyResetPoolA();
    RyPoolATake();
    LoadPermData_Main(0);
    EXPECT_EQ(gThingsScene, nullptr); // no "stuff\things.gsc" here
    EXPECT_EQ(Framework_GetThingsScene(), nullptr);
    // The name is handed over even though the scene file is absent and the scene itself is null.
    EXPECT_STREQ(Framework_GetThingsSceneName(), "stuff\\things");
    EXPECT_EQ(ryPoolA.used, 0);
    EXPECT_FLOAT_EQ(gTargetMarkers.markers[0].secondsPerTurn, 9.973f);
    EXPECT_FLOAT_EQ(gTargetMarkers.markers[1].secondsPerTurn, 24.11f);
    EXPECT_FLOAT_EQ(gTargetMarkers.pulsePeriod, 0.75f);
    EXPECT_EQ(ryEngineWords2.loadMode, 0u);
    gTargetMarkers = TargetMarkers{};
    Framework_SetThingsSceneRef(nullptr, nullptr);

    gGameLayerMask = 0x5;
    Game_ApplyLayerMask();
    EXPECT_EQ(ryEngineWords2.layerMaskSet, 0x5u);
    // Applying an empty mask has to clear the layers set by the previous call, so 0x5 moves from
    // the set word to the cleared one.
    gGameLayerMask = 0;
    Game_ApplyLayerMask();
    EXPECT_EQ(ryEngineWords2.layerMaskCleared, 0x5u);
}

} // namespace
