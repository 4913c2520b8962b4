/*
 * Drives the world update, the render stages, the level change, the play mode's update and the
 * split views, and checks both the steps they call and the state they leave. The fixture's
 * recorder logs each step's name: InOrder compares a sequence, Saw looks for one name, and a name
 * placed in rec_.real also runs the actual routine. The log keeps growing across calls, so a test
 * that compares several runs clears rec_.steps between them. Tests choose a branch through globals
 * such as gCurrentWorld, gCutscenePlaying and gPlayFrame, and give back the ones they borrow.
 */
#include "game/app/GameCoreTestSupport_test.h"
#include "game/app/NeighbourSteps.h"
#include "game/controls/GamePadPlayers.h"
#include "game/controls/GamePads.h"
#include "gameapi/gui/DrawnTextTestSupport_test.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/characters/PlayersLevel.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayFrame.h"
#include "game/levels/SuperCounter.h"
#include "game/progress/SaveData.h"
#include "game/front-end/TitleLevels.h"
#include "game/hud/Hints.h"
#include "game/hud/TitleLogo.h"
#include "game/vehicles/VehicleManager.h"
#include "gameapi/charsys/WorldViewCamera.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelLights.h"
#include "gameapi/framework/LevelInstances.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/SuperCarry.h"
#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/sound/MusicTrackPlayer.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include "game/levels/WorldLoad.h"
#include "game/levels/SuperCountersKeptTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using game_test::GameCoreTest;

TEST_F(GameCoreTest, WorldUpdateRunsTheNeighboursInOrder)
{
    World_Update(nullptr, &thing_.introDone);
    // InOrder checks relative order and lets other steps run in between: the same update also runs
    // Support_WorldStep and Hint_Update, which this list leaves out. A step moved past one of its
    // neighbours here fails the test.
    EXPECT_TRUE(rec_.InOrder({"StillScreen_StoreState", "Characters_DamageStep", "Pickups_Step",
                              "GamePads_UpdatePlayers", "Gui_FrameStep", "GameMusic_Update", "Game_ApplyLayerMask",
                              "Cutscene_TriggerCheck", "Cutscene_Update", "AdaptiveDifficulty_Update",
                              "Camera_WorldStep", "Characters_SupportSteps", "Effects_Step", "Parts_CallWorldHook", "Specials_Step",
                              "GameLogic_Step", "Gizmos_Update", "Builder_Update", "Area_ScriptHook",
                              "Level_ScriptHook", "LevelScripts_Update", "LevelSound_Step", "Characters_PreStep", "Character_Update",
                              "AIPathControlSys_Update", "CharActions_RoutinesStep", "Transformations_Step", "Customiser_Step", "Area_Step",
                              "Level_Step", "Bolts_Step", "TakeOver_Step", "Gizmos_SecondPass", "Rails_Step",
                              "Vehicles_Update", "SpecialSystem_Step", "Lightning_Step", "World_CheckHazardZones",
                              "Ripples_Update", "GameCam_Update", "GameCam_PostStep",
                              "Game_UpdateSplitViews", "Game_DrawPlayerViews", "Engine_StreamStep", "Area_EndHook",
                              "Level_EndHook", "LevelLoading_FrameStep", "Engine_EndOfFrame", "CharLogic_GameStep",
                              "DoorWeb_Step", "CharLogic_EndStep", "Builder_EventStep", "CharActions_Step"}));
    // The refresh of the active pads belongs to the cutscene branch, so its absence shows that the
    // playing branch ran.
    EXPECT_FALSE(rec_.Saw("GamePads_RefreshActivePlayers"));
    EXPECT_FALSE(rec_.Saw("Pickups_PlayerStep")); // the paused branch
}

TEST_F(GameCoreTest, TheWorldUpdateAdvancesTheLevelsAnimationSets)
{
    WorldInfo world;
    GameAnimSys system;
    world.animSys = &system;
    gCurrentWorld = &world;
    GameAnimSet* set = GameAnimSet_Create(&world, 0);
    ASSERT_NE(set, nullptr);
    GameAnimSet_StopAll(set); // on the finished list until the next update
    ASSERT_EQ(system.finished.count, 1);
    // The recorded step alone would leave the finished list as it is. Running the actual update
    // lets the test see the list emptied and the set's flag taken off.
    rec_.real.insert("GameAnimSys_Update");
    World_Update(&world, nullptr);
    EXPECT_TRUE(rec_.InOrder({"DynamicLights_BeginFrame", "GameAnimSys_Update", "Gizmos_Update"}));
    EXPECT_EQ(system.finished.count, 0);
    EXPECT_EQ(set->flags & kGameAnimSetFinished, 0);
    gCurrentWorld = nullptr;
    // The second update runs after the world pointer is cleared and must get by without an
    // animation system.
    World_Update(nullptr, nullptr); // no level: nothing to advance
}

TEST_F(GameCoreTest, TheFrameStartGivesTheCurrentViewItsCameraOverThePlayersAdaptors)
{
    // The camera callback captures nothing, so what it sees goes into this static object. It is
    // assigned afresh below because a static keeps its values if the test runs again in the same
    // process.
    struct Seen {
        int calls = 0;
        VirtualSplitScreenCharacter* adaptors[kMaxPlayers] = {};
        // The matrix starts as a non-null dummy, so the later check for null can only pass if the
        // callback really received a null matrix.
        const float* matrix = reinterpret_cast<const float*>(1);
    };
    static Seen seen;
    seen = Seen{};
    const WorldViewRecord saved = gWorldViewRecord;
    gWorldViewRecord.customCamera = [](WorldViewRecord*, VirtualSplitScreenCharacter* const* adaptors,
                                       const float* matrix) {
        ++seen.calls;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            seen.adaptors[i] = adaptors[i];
        seen.matrix = matrix;
    };
    // The callback is reached from inside the actual World_SetViewCamera, so a recorded name would
    // not be enough.
    rec_.real.insert("World_SetViewCamera");
    struct Case {
        uint32_t mode;
        int32_t views;
        int calls;
    };
    // Each case gives mode, view count and expected calls. Mode 1 calls the camera even with no
    // views, mode 0 does so with two views but not with one, and mode 2 does so with one view but
    // not with none.
    for (Case c : {Case{1, 0, 1}, Case{0, 1, 0}, Case{0, 2, 1}, Case{2, 0, 0}, Case{2, 1, 1}}) {
        seen.calls = 0;
        gWorldViewRecord.viewMode = c.mode;
        gWorldViewRecord.viewCount = c.views;
        // Stage 5300 is the frame start, where the view record is read.
        Game_RenderStage(&thing_, 5300, 0.0f);
        EXPECT_EQ(seen.calls, c.calls) << c.mode << " " << c.views;
    }
    EXPECT_EQ(seen.matrix, nullptr);
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        EXPECT_EQ(seen.adaptors[i], gSplitScreenAdaptors[i]) << i;
    // The record holds a pointer to this test's callback, so the saved copy must go back before
    // other tests draw.
    gWorldViewRecord = saved;
}

TEST_F(GameCoreTest, TheWorldUpdateStartsWithThePickupPromptCleared)
{
    rec_.real.insert("SuperCarry_BeginFrame");
    // A prompt left at 1 stands for the previous frame's offer. It has to be gone before the
    // characters of this frame can set it again.
    gSuperCarry.pickupPrompt = 1;
    World_Update(nullptr, nullptr);
    EXPECT_TRUE(rec_.InOrder({"SuperCarry_BeginFrame", "StillScreen_StoreState"}));
    EXPECT_EQ(gSuperCarry.pickupPrompt, 0);
}

TEST_F(GameCoreTest, TheLevelDataStepsFollowTheSupportWorldStepOutsideCutscenes)
{
    // These four steps are kept in one list because the test uses it twice: as the expected order
    // in play, and as the names that must be absent in a cutscene.
    const std::vector<std::string> steps = {"SpecialSfx_Update", "Hint_Update", "Paths_UpdateAttached",
                                            "Effect_UpdateRain"};
    World_Update(nullptr, nullptr);
    // The full expectation is Support_WorldStep, the four steps, then Area_Step, which pins the
    // group from both sides.
    std::vector<std::string> order = {"Support_WorldStep"};
    order.insert(order.end(), steps.begin(), steps.end());
    order.push_back("Area_Step");
    EXPECT_TRUE(rec_.InOrder(order));
    EXPECT_FALSE(rec_.Saw("Hint_ClearAlpha"));
    rec_.steps.clear();
    // A cutscene takes the shown hint off at once (the real step runs).
    rec_.real.insert("Hint_ClearAlpha");
    const float keptAlpha = gHints.alpha;
    // A visible hint at 0.6 makes the clearing measurable, since an alpha that was already 0 would
    // prove nothing.
    gHints.alpha = 0.6f;
    gCutscenePlaying = 1;
    World_Update(nullptr, nullptr);
    for (const std::string& step : steps)
        EXPECT_FALSE(rec_.Saw(step)) << step;
    // The hint is cleared between the action routines and the lightning step, the stretch in which
    // the skipped steps would otherwise run.
    EXPECT_TRUE(rec_.InOrder({"CharActions_RoutinesStep", "Hint_ClearAlpha", "Lightning_Step"}));
    EXPECT_EQ(gHints.alpha, 0.0f);
    gHints.alpha = keptAlpha;
}

TEST_F(GameCoreTest, DuringACutsceneCharactersAndPathControlRestAndOnlyPadsRefresh)
{
    gCutscenePlaying = 1;
    World_Update(nullptr, &thing_.introDone);
    // These steps move or drive characters, bolts and sounds, and none of them may run while the
    // cutscene has the scene.
    for (const char* resting : {"Characters_PreStep", "Character_Update", "AIPathControlSys_Update", "Bolts_Step",
                                "LevelSound_Step", "CharLogic_EndStep"})
        EXPECT_FALSE(rec_.Saw(resting)) << resting;
    // The pads are still refreshed during a cutscene, at the point after the level's script hook
    // where the characters' update would otherwise stand.
    EXPECT_TRUE(rec_.InOrder({"Level_ScriptHook", "GamePads_RefreshActivePlayers", "CharActions_RoutinesStep"}));
    EXPECT_TRUE(rec_.Saw("Cutscene_Update"));
}

TEST_F(GameCoreTest, PausedWorldTakesThePausedBranch)
{
    gKuboGameFramework.frame.paused = 1;
    Game_FrameTime = 0.033333336f;
    World_Update(nullptr, nullptr);
    // The paused branch still updates the music and reaches the area's end hook. What drops out is
    // the play in the middle, as the two absent character steps show.
    EXPECT_TRUE(rec_.InOrder({"GameMusic_Update", "Engine_PausedFlags", "Pickups_PlayerStep", "Area_EndHook"}));
    EXPECT_FALSE(rec_.Saw("Character_Update"));
    EXPECT_FALSE(rec_.Saw("CharLogic_EndStep"));
    EXPECT_EQ(gPlayFrame.shaderTime, 0.0f);
    // With the override set the shader clock runs although the paused word is still 1. It counts
    // in units of 0.016666668 s, so a frame of 0.033333336 s adds 2.
    gGamePauseOverride = 1;
    World_Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(gPlayFrame.shaderTime, 0.033333336f / 0.016666668f);
}

TEST_F(GameCoreTest, ShaderTimeAndIntroDoneAfterAPlayingWorldStep)
{
    // The clock's unit is a sixtieth of a second, so 0.02 s adds 1.2.
    Game_FrameTime = 0.02f;
    // The word is raised beforehand so that the update has something to clear.
    thing_.introDone = 1;
    World_Update(nullptr, &thing_.introDone);
    EXPECT_FLOAT_EQ(gPlayFrame.shaderTime, 0.02f / 0.016666668f);
    EXPECT_EQ(thing_.introDone, 0);
}

TEST_F(GameCoreTest, BuilderPlayKeepsTheGizmoPassesOut)
{
    // The question whether the builder is playing goes through a replaceable function pointer. The
    // test answers it with 1 directly, without setting up a mode or a level.
    const auto saved = gBuilderIsPlayActive;
    gBuilderIsPlayActive = [] { return int32_t{1}; };
    World_Update(nullptr, nullptr);
    gBuilderIsPlayActive = saved;
    EXPECT_FALSE(rec_.Saw("Gizmos_Update"));
    EXPECT_TRUE(rec_.Saw("Builder_Update")) << "the builder's own frame runs while the level is built";
    // Only the gizmo pass is held back; the ordinary logic step goes on.
    EXPECT_TRUE(rec_.Saw("GameLogic_Step"));
}

// Left to its own answer, the builder's play is the mode word 1 on a level the
// builder made: only then does the gizmo pass stay out; the builder's frame
// runs in every mode.
TEST_F(GameCoreTest, TheBuildersPlayIsModeOneOnABuilderLevel)
{
    struct Case {
        int32_t mode;
        bool builderLevel;
        bool gizmosRun;
    } cases[] = {
        {1, true, false},
        {1, false, true},
        {2, true, true},
        {0, true, true},
    };
    const int32_t savedMode = gBuilderMode;
    WorldInfo world;
    LevelRecord level{};
    world.level = &level;
    gCurrentWorld = &world;
    for (const Case& c : cases) {
        gBuilderMode = c.mode;
        // The other flag bits stay zero, so the builder bit and the mode word alone decide. Of the
        // four rows, only the one with mode 1 and the bit set keeps the gizmos out.
        level.flags2 = c.builderLevel ? kLevel2BuiltByBuilder : 0;
        // Without this the names logged by the previous row would still be found, and a missing
        // Gizmos_Update could not be seen.
        rec_.steps.clear();
        World_Update(nullptr, nullptr);
        EXPECT_EQ(rec_.Saw("Gizmos_Update"), c.gizmosRun) << c.mode << " " << c.builderLevel;
        EXPECT_TRUE(rec_.Saw("Builder_Update")) << c.mode << " " << c.builderLevel;
    }
    gBuilderMode = savedMode;
    gCurrentWorld = nullptr;
}

TEST_F(GameCoreTest, SpeedZeroDrawsOnlyTheFrozenFrame)
{
    // The stages draw the game only in a play mode, so the mode comes first.
    Game_SetMode(&thing_, kModePlay);
    gGameSpeed = 0.0f;
    for (int32_t stage : {800, 2600, 3000, 4100})
        Game_RenderStage(&thing_, stage, 0.0f);
    // Comparing the whole log shows that each of the four stages adds the frozen frame once and
    // nothing else.
    EXPECT_EQ(rec_.steps, std::vector<std::string>(4, "Overlay_DrawFrozenFrame"));
    rec_.steps.clear();
    gGameSpeed = 1.0f;
    Game_RenderStage(&thing_, 800, 0.0f);
    // 1234 is not a stage the game draws in, so it adds nothing and the last entry is still the
    // end of the main pass.
    Game_RenderStage(&thing_, 1234, 0.0f);
    EXPECT_EQ(rec_.steps.front(), "PlayFrame_SetMainView");
    EXPECT_EQ(rec_.steps.back(), "PlayFrame_EndOfPass");
    EXPECT_FALSE(rec_.Saw("Overlay_DrawFrozenFrame"));
}

// The drawing pass marks the level scene's instance sets active, one byte per
// set, after the level start left them all off.
TEST_F(GameCoreTest, TheMainPassMarksTheLevelScenesInstanceSetsActive)
{
    Game_SetMode(&thing_, kModePlay);
    RyGScene scene;
    // Three skeletons mean three instance sets, so exactly three activity bytes are to be written.
    scene.skeletonCount = 3;
    WorldInfo world;
    world.levelScene = &scene;
    WorldInfo* const saved = gCurrentWorld;
    gCurrentWorld = &world;
    WorldInfo_ResetSetActivity(&world, 1);
    // The bytes are written by the actual refresh, and the order check below places it before the
    // world is drawn with them.
    rec_.real.insert("WorldInfo_RefreshSetActivity");
    Game_RenderStage(&thing_, 800, 0.0f);
    EXPECT_TRUE(rec_.InOrder({"PlayFrame_SetMainView", "WorldInfo_RefreshSetActivity", "Level_WorldDraw"}));
    EXPECT_EQ(world.setActivityPointer, world.setActivity);
    // The fourth byte is read as well: it stays 0, which shows that the marking stops at the
    // scene's count.
    EXPECT_EQ(std::vector<uint8_t>(world.setActivity, world.setActivity + 4), (std::vector<uint8_t>{1, 1, 1, 0}));
    world.levelScene = nullptr;
    gCurrentWorld = saved;
}

TEST_F(GameCoreTest, TheMainPassDrawsTheSceneTheWorldAndTheClosingSteps)
{
    Game_SetMode(&thing_, kModePlay);
    Game_RenderStage(&thing_, 800, 0.0f);
    EXPECT_TRUE(rec_.InOrder({"PlayFrame_SetMainView", "Level_WorldDraw", "Sky_Step", "Render_ClearScreen",
                              "Camera_SetSceneCamera", "Render_SwapCameraMatrix", "Cutscene_SetupShadows", "Characters_ShadowStep",
                              "Level_SceneDraw", "Sky_Draw",
                              "Gizmos_Draw", "Area_Draw", "Level_Draw", "DoorWeb_Draw", "Characters_Draw", "Grapples_DrawHeldRopes", "ZipLines_Draw", "Detonators_Draw", "Game_SetWandLight",
                              "Gizmos_DrawPass0", "Builder_Draw", "Vehicles_Draw",
                              "GameCam_Stub", "Lightning_Draw", "StartUpCutscene_DrawOverlay", "PostEffects_Draw", "PlayFrame_DrawParticles",
                              "Game_MainPassFades", "Engine_EndOfPass", "PlayFrame_GlobalSceneDraw", "Ripples_Draw",
                              "Streaks_Draw", "PlayFrame_EndOfPass"}));
    // The debug draw is off unless gPlayFrame.debugDraw is set, which the third row below does.
    EXPECT_FALSE(rec_.Saw("Debug_Draw"));

    // The last two columns are the expected results: whether shadows are drawn and whether the
    // world is. A cutscene alone drops the shadows, and one with its own camera drops the world
    // draw too. In the third row the camera flag is set without a cutscene and has no effect.
    struct Case {
        const char* name;
        uint8_t cutscene, ownCamera, debug;
        bool shadows, world;
    } cases[] = {
        {"cutscene", 1, 0, 0, false, true},
        {"cutscene with its own camera", 1, 1, 0, false, false},
        {"own camera flag without a cutscene", 0, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec_.steps.clear();
        gCutscenePlaying = c.cutscene;
        gPlayFrame.cutsceneOwnsCamera = c.ownCamera;
        gPlayFrame.debugDraw = c.debug;
        Game_RenderStage(&thing_, 800, 0.0f);
        EXPECT_EQ(rec_.Saw("Characters_ShadowStep"), c.shadows);
        for (const char* row : {"Sky_Draw", "Gizmos_DrawPass0", "Vehicles_Draw"})
            EXPECT_EQ(rec_.Saw(row), c.world) << row;
        // The scripts' EarlyUpdate and the guide only while no cutscene plays.
        for (const char* row : {"Area_Draw", "Level_Draw", "DoorWeb_Draw"})
            EXPECT_EQ(rec_.Saw(row), c.world && !c.cutscene) << row;
        // While a cutscene plays, its gizmos are updated in their place.
        EXPECT_EQ(rec_.Saw("Cutscene_UpdateGizmos"), c.world && c.cutscene);
        // These three are drawn in all the rows, including the one whose world draw is left out.
        EXPECT_TRUE(rec_.Saw("Lightning_Draw"));
        EXPECT_TRUE(rec_.Saw("StartUpCutscene_DrawOverlay"));
        EXPECT_TRUE(rec_.Saw("Level_SceneDraw"));
        EXPECT_EQ(rec_.Saw("Debug_Draw"), c.debug != 0);
        // Even with the debug draw on, the end of the pass remains the last step logged.
        EXPECT_EQ(rec_.steps.back(), "PlayFrame_EndOfPass");
    }
}

TEST_F(GameCoreTest, EachMainPassKeepsTheMainViewsMatrixOfThisFrameAndTheLast)
{
    Game_SetMode(&thing_, kModePlay);
    const int32_t index = RyViewGetMain();
    // The main view's index may lie outside the table, in which case view 0 is used.
    RYVIEW& view = ryViewTable[index >= 0 && index < RY_VIEW_COUNT ? index : 0];
    const RYVIEW saved = view;
    const CameraMatrixPair savedPair = gCameraMatrixPair;
    // The actual swap is needed because the test reads the stored matrices, not the order of
    // calls.
    rec_.real.insert("Render_SwapCameraMatrix");
    // Each pass fills the view matrix with v, v + 1 and so on up to v + 15, then runs the main
    // pass. A stored matrix can then be traced to its pass by the start value alone.
    auto pass = [&](float v) {
        for (int i = 0; i < 16; ++i)
            view.view[i] = v + float(i);
        Game_RenderStage(&thing_, 800, 0.0f);
    };
    auto holds = [](const float* m, float v) {
        for (int i = 0; i < 16; ++i)
            if (m[i] != v + float(i))
                return false;
        return true;
    };
    Render_ResetCameraMatrices();
    // The first pass after a reset fills both matrices alike, so the frame before it is never an
    // undefined or stale view.
    pass(1.0f);
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[0], 1.0f));
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[1], 1.0f));
    pass(50.0f);
    // From the second pass on, current names this frame's matrix, and current ^ 1, which flips 0
    // and 1, names the last frame's: 50 against 1.
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[gCameraMatrixPair.current], 50.0f));
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[gCameraMatrixPair.current ^ 1], 1.0f));
    // Other stages leave the pair alone.
    pass(90.0f);
    const CameraMatrixPair after = gCameraMatrixPair;
    // The view is overwritten with -1 before a stage outside the main pass. Were the pair swapped
    // there, the -1 values would turn up in it.
    for (int i = 0; i < 16; ++i)
        view.view[i] = -1.0f;
    Game_RenderStage(&thing_, 1234, 0.0f);
    EXPECT_EQ(gCameraMatrixPair.current, after.current);
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[after.current], 90.0f));
    EXPECT_TRUE(holds(gCameraMatrixPair.matrices[after.current ^ 1], 50.0f));
    gCameraMatrixPair = savedPair;
    view = saved;
}

// The world update runs the numbered-track music player and the effect links
// of the scenes' specials; the main pass runs the parts' draw pass with the
// framework's pause flag.
TEST_F(GameCoreTest, TheFrameRunsTheMusicPlayerTheEffectLinksAndThePartsDraw)
{
    for (const char* row : {"Music_Update", "ObjectEffects_Update", "Parts_Draw"})
        rec_.real.insert(row);
    Game_FrameTime = 1.0f / 60.0f;

    // A playing track counts its frames.
    const MusicPlayerState savedMusic = gMusicPlayer;
    // The test uses state 4 for a playing track. One world update must then take the frame counter
    // from 0 to exactly 1.
    gMusicPlayer.state = 4;
    gMusicPlayer.frames = 0;

    // A link that plays its special's animation once its scene is loaded.
    ObjectEffects_Reset();
    RySpecial special{};
    // The special gets an identity matrix, with ones on the diagonal of an otherwise zeroed
    // record.
    for (int r = 0; r < 4; ++r)
        special.matrix.m[r][r] = 1.0f;
    special.instance = -1;
    special.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
    SpecialAnimState state{};
    state.speed = 1.0f;
    state.frameCount = 40;
    // The animation state hangs on the special through linkPtr. The link can start the animation
    // only by finding the special first, so the flag checked later proves both steps.
    special.linkPtr = &state;
    RySceneDisplay display{};
    display.specialCount = 1;
    display.specials = &special;
    RyGScene scene;
    scene.displayRecord = &display;
    ObjectEffectLink& link = objectEffects.links[0];
    // The link names its target by numbers: object 0 in scene slot 0. The update turns them into a
    // pointer once that scene is marked loaded, which the two assignments after the link provide.
    link.objectIndex = 0;
    link.sceneSlot = 0;
    link.sceneKind = 1;
    link.action = 11;
    objectEffects.scenes[0][0] = &scene;
    objectEffects.loaded[0] = 1;

    World_Update(nullptr, nullptr);
    EXPECT_EQ(gMusicPlayer.frames, 1);
    EXPECT_TRUE(state.flags & SPECIAL_ANIM_PLAYING);
    EXPECT_EQ(link.special, &special);
    // The links and the scene table point at locals of this test, so they are reset before those
    // go out of scope.
    ObjectEffects_Reset();
    gMusicPlayer = savedMusic;

    // A part without a model ends in the main pass, unless the framework is paused.
    std::vector<uint8_t> memory(sizeof(EffectPart) * 4 + 16);
    uint8_t* bump = memory.data();
    const EffectPartPool savedPool = effectParts;
    const PartModuleState savedModule = partModule;
    Parts_Init(4, &bump, memory.data() + memory.size(), 0);
    // The description takes pointers for position and velocity, so these arrays have to outlive
    // the call that creates the part.
    const float at[3] = {0.0f, 1.0f, 0.0f};
    const float still[3] = {};
    PartDesc desc = partModule.defaults;
    desc.position = at;
    desc.velocity = still;
    EffectPart* part = Part_Create(&desc, 0);
    ASSERT_NE(part, nullptr);
    Game_SetMode(&thing_, kModePlay);
    // The same part goes through two main passes. Paused, the draw pass must leave it live; with
    // the pause word back at 0, the next pass finds no model and ends it.
    gKuboGameFramework.frame.paused = 1;
    Game_RenderStage(&thing_, 800, 0.0f);
    EXPECT_TRUE(part->flags & PART_STATE_LIVE);
    gKuboGameFramework.frame.paused = 0;
    Game_RenderStage(&thing_, 800, 0.0f);
    EXPECT_FALSE(part->flags & PART_STATE_LIVE);
    EXPECT_TRUE(rec_.InOrder({"PlayFrame_DrawParticles", "Parts_Draw", "Game_MainPassFades"}));
    // The pool is reset while its memory still exists, and only then do the saved pool and module
    // state go back.
    Parts_Reset();
    effectParts = savedPool;
    partModule = savedModule;
}

// The world update runs each live part's world hook once: thrown and
// released items follow their parts by it.
TEST_F(GameCoreTest, TheWorldUpdateRunsTheWorldHookOfEachLivePart)
{
    rec_.real.insert("Parts_CallWorldHook");
    std::vector<uint8_t> memory(sizeof(EffectPart) * 4 + 16);
    uint8_t* bump = memory.data();
    const EffectPartPool savedPool = effectParts;
    const PartModuleState savedModule = partModule;
    Parts_Init(4, &bump, memory.data() + memory.size(), 0);
    // The hook is a lambda without captures, so its list has to be static, and it is emptied here
    // for repeated runs.
    static std::vector<EffectPart*> hooked;
    hooked.clear();
    const float at[3] = {0.0f, 1.0f, 0.0f};
    const float still[3] = {};
    PartDesc desc = partModule.defaults;
    desc.position = at;
    desc.velocity = still;
    desc.callbacks.onWorldUpdate = [](EffectPart* p) { hooked.push_back(p); };
    EffectPart* followed = Part_Create(&desc, 0);
    // The description is reused with the hook taken out. The first part keeps its own hook and the
    // second has none, so the log must show the first part alone.
    desc.callbacks.onWorldUpdate = nullptr;
    EffectPart* plain = Part_Create(&desc, 0);
    ASSERT_NE(followed, nullptr);
    ASSERT_NE(plain, nullptr);

    World_Update(nullptr, nullptr);
    EXPECT_EQ(hooked, std::vector<EffectPart*>{followed});
    World_Update(nullptr, nullptr);
    // Two updates give two entries in all, one for each update.
    EXPECT_EQ(hooked.size(), 2u) << "once a frame";
    Parts_Reset();
    // After the reset no part is live, so a third update must leave the count at 2.
    World_Update(nullptr, nullptr);
    EXPECT_EQ(hooked.size(), 2u) << "an ended part is not called";
    effectParts = savedPool;
    partModule = savedModule;
}

// The main pass's particle draw keeps a layer's draw list in order: one
// record out of order moves to its place on the sixth frame.
TEST_F(GameCoreTest, TheMainPassKeepsTheParticleDrawListsInOrder)
{
    rec_.real.insert("PlayFrame_DrawParticles");
    Particles_Configure(8, 0, 0);
    // The sort state counts frames between sorts, so it starts from zero here to make the sixth
    // frame the one that sorts.
    particleSort = ParticleSortState{};
    ParticleType types[2]{};
    ParticleDrawEntry records[2]{};
    // Both records have key 5, but their types are crossed: record 0 gets types[1] and record 1
    // gets types[0]. Equal keys put the lower type first, so record 1 leads although it is linked
    // second.
    for (int i = 0; i < 2; ++i) {
        records[i].list = -1;
        records[i].sortKey = 5;
        records[i].type = &types[1 - i];
        records[i].firstBlock = reinterpret_cast<RyPartBlock*>(&records[i]);
        Particles_LinkDrawRecord(&records[i]);
    }
    ASSERT_EQ(particleModule.layers[0], &records[1]); // equal keys: the lower type first
    // The key changes after linking, so the list is now out of order: key 9 belongs in front of
    // key 5. Only the sort can move the record.
    records[0].sortKey = 9;
    Game_SetMode(&thing_, kModePlay);
    // Five frames pass without a change, and the sixth brings record 0 to the front.
    for (int frame = 0; frame < 5; ++frame)
        Game_RenderStage(&thing_, 800, 0.0f);
    EXPECT_EQ(particleModule.layers[0], &records[1]);
    Game_RenderStage(&thing_, 800, 0.0f);
    EXPECT_EQ(particleModule.layers[0], &records[0]);
    // The draw list holds pointers to this test's local records, so the particle module is
    // configured back to nothing before they go.
    Particles_Configure(0, 0, 0);
    particleSort = ParticleSortState{};
}

// The gameplay draw runs the area's then the level's EarlyUpdate hook, then the guide's draw.
TEST_F(GameCoreTest, TheGameplayDrawRunsTheScriptsEarlyUpdateThenTheGuide)
{
    // The level and area hooks capture nothing, so they reach the log through this static pointer,
    // which is set anew on each run.
    static std::vector<std::string>* log;
    std::vector<std::string> seen;
    log = &seen;
    // The debug page, read back from the engine's default quick font: its
    // header line (at y 40; its shadow is one unit lower) is logged once,
    // when the log is next written or the frame ends.
    static gui::test::DrawnText* text;
    static bool headerLogged;
    gui::test::TestFont font(16.0f);
    gui::test::DrawnText drawn;
    drawn.Watch(font);
    text = &drawn;
    headerLogged = false;
    // The guide logs nothing itself, so its text is looked for instead. The hooks call this first
    // and the test calls it after the pass, so the word guide enters the log at the first moment
    // its header is known to be drawn. Had the guide drawn before a hook, the word would stand
    // before that hook's name.
    static const auto noteHeader = [] {
        for (const gui::test::DrawnText::Run& r : text->Runs())
            if (!headerLogged && r.y == 40.0f)
                log->push_back("guide"), headerLogged = true;
    };
    const RyQFntState savedQFnt = ryQFntState;
    ryQFntState.defaultFont = &font.font;
    for (const char* row : {"Area_Draw", "Level_Draw", "DoorWeb_Draw"})
        rec_.real.insert(row);
    AreaRecord area;
    LevelRecord level;
    area.callbacks[kSlotEarlyUpdate] = [](WorldInfo* w) {
        noteHeader();
        log->push_back(w == gCurrentWorld ? "area" : "?");
    };
    level.callbacks[kSlotEarlyUpdate] = [](WorldInfo* w) {
        noteHeader();
        log->push_back(w == gCurrentWorld ? "level" : "?");
    };
    // This slot belongs to the update, not the draw. If the pass called it, the extra word would
    // break the exact comparison below.
    level.callbacks[kSlotUpdate] = [](WorldInfo*) { log->push_back("update"); };
    WorldInfo world;
    world.area = &area;
    world.level = &level;
    WorldInfo* const savedWorld = gCurrentWorld;
    GuideManager* const savedGuide = gGuideManager;
    const GuideMarkerServices savedMarker = gGuideMarkerServices;
    const uint8_t savedPage = gGuideDebugPage;
    GuideManager guide;
    gCurrentWorld = &world;
    gGuideManager = &guide;
    gGuideMarkerServices = GuideMarkerServices{};
    // The debug page makes the guide draw text, which is the only trace of it this test can read.
    gGuideDebugPage = 1;

    Game_SetMode(&thing_, kModePlay);
    Game_RenderStage(&thing_, 800, 0.0f);
    noteHeader();
    EXPECT_EQ((std::vector<std::string>{"area", "level", "guide"}), seen);

    // The log, the captured text and the once-only flag are cleared together. Text left from the
    // last pass would otherwise be logged again as a new header.
    seen.clear();
    drawn.Clear();
    headerLogged = false;
    gCutscenePlaying = 1;
    Game_RenderStage(&thing_, 800, 0.0f);
    noteHeader();
    EXPECT_TRUE(seen.empty());
    gCutscenePlaying = 0;
    // Without a guide manager the two hooks still run, so the guide's draw does not hold them
    // back.
    gGuideManager = nullptr;
    Game_RenderStage(&thing_, 800, 0.0f);
    noteHeader();
    EXPECT_EQ((std::vector<std::string>{"area", "level"}), seen);
    ryQFntState = savedQFnt;

    gGuideDebugPage = savedPage;
    gGuideMarkerServices = savedMarker;
    gGuideManager = savedGuide;
    gCurrentWorld = savedWorld;
}

// One turn takes half a second, so the strength repeats at that interval: 3.125 s is 6.25 turns
// and matches 0.125 s, a quarter turn.
TEST(PlayFrameDraw, WandLightSwingsAroundFourFifths)
{
    EXPECT_FLOAT_EQ(Game_WandLightStrength(0.0f), 0.8f);
    // A quarter turn of the 16-bit angle: 2 x clock x 65536 = 16384.
    EXPECT_NEAR(Game_WandLightStrength(0.125f), 1.0f, 1e-4f);
    // 2 x 0.375 x 65536 = 49152 is three quarters of a turn, where the sine is -1: 0.8 - 0.2 =
    // 0.6.
    EXPECT_NEAR(Game_WandLightStrength(0.375f), 0.6f, 1e-4f);
    // Whole turns wrap.
    EXPECT_NEAR(Game_WandLightStrength(3.125f), Game_WandLightStrength(0.125f), 1e-4f);
    // The range must hold for large clocks as well, where the angle has wrapped many times. The
    // small margin allows for rounding.
    for (float clock : {0.01f, 1.7f, 250.3f, 1.0e6f}) {
        const float w = Game_WandLightStrength(clock);
        EXPECT_GE(w, 0.6f - 1e-5f);
        EXPECT_LE(w, 1.0f + 1e-5f);
    }
}

TEST(PlayFrameDraw, MainPassFadesWhiteOverTitlesCreditsAndStatusAndBySpeed)
{
    LevelRecord plain, titles, status, credits;
    titles.flags = kLevelTitles;
    status.flags = kLevelStatus;
    // The credits level is known by this pointer and not by a flag, so a plain record takes its
    // place for the test.
    LevelRecord* savedCredits = gCreditsLevel;
    gCreditsLevel = &credits;
    WorldInfo world;
    float amounts[2] = {};
    // White comes first and the speed fade second: the titles at speed 0.5 give 1.0, then 1 - 0.5
    // = 0.5. At full speed a plain level gives none. A world without a level still fades by speed,
    // so 0.75 gives 0.25.
    struct Case {
        LevelRecord* level;
        float speed;
        std::vector<float> fades;
    } cases[] = {
        {&plain, 1.0f, {}},           {&titles, 1.0f, {1.0f}},       {&status, 1.0f, {1.0f}},
        {&credits, 1.0f, {1.0f}},     {&plain, 0.25f, {0.75f}},      {&titles, 0.5f, {1.0f, 0.5f}},
        {nullptr, 0.75f, {0.25f}},
    };
    for (const Case& c : cases) {
        world.level = c.level;
        // Only the first n amounts count. The array is shared by all the cases, so entries past n
        // may be left from an earlier one.
        const int32_t n = Game_MainPassFades(&world, c.speed, amounts);
        EXPECT_EQ(std::vector<float>(amounts, amounts + n), c.fades);
    }
    EXPECT_EQ(Game_MainPassFades(nullptr, 1.0f, amounts), 0);
    gCreditsLevel = savedCredits;
}

TEST_F(GameCoreTest, TheHudStageDrawRestsInCutscenesAndTheLateCameraDrawWhilePaused)
{
    Game_SetMode(&thing_, kModePlay);
    gGameSpeed = 1.0f;
    // The expected steps are the stage's whole log. At stage 2600 a cutscene drops the HUD draw
    // but keeps the gizmo pass. At 4100 either pause, the framework's or the overlay's, drops the
    // late camera draw and keeps the vehicles.
    struct Case {
        int32_t stage;
        uint8_t cutscene, framePause, overlayPause;
        std::vector<std::string> steps;
    } cases[] = {
        {2600, 0, 0, 0, {"Hud_StageDraw3", "Gizmos_DrawPass2"}},
        {2600, 1, 0, 0, {"Gizmos_DrawPass2"}},
        {4100, 0, 0, 0, {"Vehicles_LateDraw", "GameCam_LateDraw"}},
        {4100, 0, 1, 0, {"Vehicles_LateDraw"}},
        {4100, 0, 0, 1, {"Vehicles_LateDraw"}},
        {3000, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        rec_.steps.clear();
        gCutscenePlaying = c.cutscene;
        gKuboGameFramework.frame.paused = c.framePause;
        gPlayFrame.overlayPause = c.overlayPause;
        Game_RenderStage(&thing_, c.stage, 0.0f);
        EXPECT_EQ(rec_.steps, c.steps) << c.stage << " " << int(c.cutscene) << int(c.framePause) << int(c.overlayPause);
    }
    gCutscenePlaying = 0;
    gKuboGameFramework.frame.paused = 0;
    gPlayFrame.overlayPause = 0;
}

TEST_F(GameCoreTest, SkippedFramesCountUpToTwo)
{
    struct Case {
        uint32_t passed;
        int32_t skipped;
    };
    // The result is the frames passed less one, held between 0 and 2. Three passed gives 2, nine
    // would give 8 and is cut to 2, and none passed gives 0 instead of -1.
    const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {9, 2}, {0, 0}};
    // The counter starts at 50 and lastFrameCount agrees with it, so the first case measures
    // exactly the one frame added.
    uint32_t count = 50;
    gPlayFrame.lastFrameCount = count;
    for (const Case& c : cases) {
        count += c.passed;
        gKuboGameFramework.frame.frameCount = count;
        // The word is raised before each frame start, as the stage has to clear it each time.
        thing_.introDone = 1;
        Game_RenderStage(&thing_, 5300, 0.0f);
        EXPECT_EQ(gPlayFrame.skippedFrames, c.skipped) << c.passed;
        EXPECT_EQ(gPlayFrame.lastFrameCount, count);
        EXPECT_EQ(thing_.introDone, 0);
    }
}

TEST_F(GameCoreTest, LevelChangeWithARestartPendingReturnsEight)
{
    Level_RequestRestart();
    // A movie is left pending so the test can see that the change drops it, setting it to -1.
    gLevelFlow.pendingMovie = 2;
    // A pending restart wins over moving on: the change returns the level-start mode and neither
    // selects nor loads another level.
    EXPECT_EQ(Game_LevelChange(&thing_), kModeLevelStart);
    EXPECT_EQ(Level_IsNoChangePending(), 1) << "the restarted level is not left again";
    EXPECT_TRUE(rec_.Saw("TakeOver_Reset"));
    EXPECT_FALSE(rec_.Saw("Level_SelectNext"));
    EXPECT_FALSE(rec_.Saw("Level_RequestLoad"));
    EXPECT_EQ(gLevelFlow.pendingMovie, -1);
    // The restart request is used up by the first change, so the same call made again below takes
    // the other path and prepares the next area.
    EXPECT_EQ(gRestartPending, 0);

    rec_.steps.clear();
    EXPECT_EQ(Game_LevelChange(&thing_), kModePrepareArea);
    EXPECT_TRUE(rec_.InOrder({"Level_DispatchFinished", "TakeOver_Reset", "Level_SelectNext", "Level_RequestLoad"}));
    EXPECT_TRUE(rec_.InOrder({"CharacterLights_Release", "FloatingBricks_LevelEnd", "Builder_LevelEnd"}));
}

// The saved counts of the global super counters go into the save record as a
// level ends, and the counters show what those records hold.
TEST_F(GameCoreTest, LevelChangeWritesTheSuperCountersSavedCountsIntoTheSaveRecord)
{
    rec_.real.insert("SuperCounters_StoreSavedBlock");
    const SuperCountersKept kept;

    SuperCounterRecord counters[2];
    // The counter shows 5 while its saved record holds 3, so the level change has to bring it down
    // as well as up.
    counters[0].collected = 5; // beyond what its record holds
    gSuperCounters = counters;
    gSuperCounterCount = 2;
    gSuperCounterSaved[0] = {{0x7, 0, 0, 3}};
    gSuperCounterSaved[1] = {{0xF, 0, 1, 4}};
    // The block is as large as the whole saved array, so the later comparison covers all the
    // records and not just the two in use.
    alignas(4) uint8_t block[sizeof gSuperCounterSaved] = {};
    gSaveData.superCounters = block;
    Game_LevelChange(&thing_);
    EXPECT_EQ(counters[0].collected, 3);
    EXPECT_EQ(counters[1].collected, 4);
    EXPECT_EQ(std::memcmp(block, gSuperCounterSaved, sizeof block), 0);

    gSaveData.superCounters = nullptr; // no save record: the counts still follow
    // Only the second counter is disturbed. It must come back to 4 from its record although there
    // is no block to write to.
    counters[1].collected = 0;
    Game_LevelChange(&thing_);
    EXPECT_EQ(counters[1].collected, 4);

}

// The level's vehicles go with the level, on a restart as on a change, while
// their characters still exist.
TEST_F(GameCoreTest, LevelChangeReleasesTheLevelsVehicles)
{
    rec_.real.insert("Vehicles_LevelEnd");
    auto manager = std::make_unique<VehicleManager>();
    // Each instance learns its manager and goes on the free list, so the manager starts with all
    // 16 free and none active.
    for (VehicleInstance& vi : manager->instances) {
        vi.manager = manager.get();
        manager->free[manager->freeCount++] = &vi;
    }
    VehicleManager* saved = gVehicleManager;
    gVehicleManager = manager.get();
    CharacterInstance cars[2];
    // Takes two instances off the free list, gives each a character and makes them active, with
    // the second character as the focus. It is called before each level change, as the change
    // undoes it.
    auto drive = [&] {
        for (CharacterInstance& c : cars) {
            VehicleInstance* vi = manager->free[--manager->freeCount];
            vi->character = &c;
            vi->flags = VEHICLE_READY;
            manager->active[manager->activeCount++] = vi;
        }
        manager->focus = &cars[1];
    };
    drive();
    // The first change is a restart and the second, further down, a move to another level. Both
    // must empty the active list and fill the free list.
    gRestartPending = 1;
    EXPECT_EQ(Game_LevelChange(&thing_), kModeLevelStart);
    EXPECT_EQ(manager->activeCount, 0);
    EXPECT_EQ(manager->freeCount, 16);
    EXPECT_EQ(manager->focus, nullptr);
    drive();
    EXPECT_EQ(Game_LevelChange(&thing_), kModePrepareArea);
    EXPECT_EQ(manager->activeCount, 0);
    // The vehicles go before the characters are released, because an active vehicle still points
    // at its character.
    EXPECT_TRUE(rec_.InOrder({"Level_ReleaseThings", "Vehicles_LevelEnd", "Characters_ReleaseForLevelChange"}));
    gVehicleManager = saved;
}

// Leaving a level gives back the level instances its characters hold, before
// the level's objects go.
TEST_F(GameCoreTest, LevelChangeGivesBackTheCharactersLevelInstances)
{
    rec_.real.insert("CharacterLights_Release");
    CharacterInstance* const savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    auto records = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
    gCharacterInstances = records.get();
    gCharacterCount = 2;
    // The pool is limited to two instances, so the two characters use it up and a third request
    // gets -1.
    LevelInstances_Reset(2);
    for (int32_t i = 0; i < 2; ++i) {
        records[i].stateFlags = 3;
        records[i].typeBlock.effect = LevelInstance_Take();
        ASSERT_EQ(records[i].typeBlock.effect, i);
    }
    EXPECT_EQ(LevelInstance_Take(), -1) << "both taken";
    EXPECT_EQ(Game_LevelChange(&thing_), kModePrepareArea);
    // The character's own field must go back to -1 too. Otherwise it would still name an instance
    // that another character could take.
    EXPECT_EQ(records[0].typeBlock.effect, -1);
    EXPECT_EQ(records[1].typeBlock.effect, -1);
    EXPECT_TRUE(rec_.InOrder({"Level_ExitHook", "CharacterLights_Release", "FloatingBricks_LevelEnd"}));
    // The pool hands out instance 0 again, which shows that it was really returned and not just
    // forgotten by its character.
    EXPECT_EQ(LevelInstance_Take(), 0) << "free again";
    LevelInstances_Reset(0);
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
}

// The title objects the HUD draws belong to the titles level's scene: a
// level change, a restart as well, leaves none of them behind.
TEST_F(GameCoreTest, LevelChangeForgetsTheTitleObjectsOfTheLevelLeft)
{
    rec_.real.insert("FrontEnd_ResetGlobals");
    RyGScene scene{};
    RySpecial logo{}, second{};
    // The loop runs the restart first and the ordinary change second, and fills all the fields
    // anew each time because the change empties them.
    for (int32_t restart : {1, 0}) {
        gFrontEndTitle.logo = {&scene, &logo};
        gFrontEndTitle.second = {&scene, &second};
        gFrontEndTitle.pictures[0] = {&scene, &logo};
        gFrontEndTitle.pictureCount = 1;
        gFrontEndTitle.titleTarget = 3.0f;
        // The logo record points into the front-end record, so clearing only one of the two would
        // leave a pointer to a title object of the level that has gone.
        gTitleLogo.logo = &gFrontEndTitle.logo;
        gTitleLogo.second = &gFrontEndTitle.second;
        gTitleLogo.titleTime = 2.0f;
        gRestartPending = restart;
        rec_.steps.clear();
        Game_LevelChange(&thing_);
        EXPECT_EQ(gTitleLogo.logo, nullptr) << restart;
        EXPECT_EQ(gTitleLogo.second, nullptr) << restart;
        EXPECT_EQ(gFrontEndTitle.logo.special, nullptr) << restart;
        EXPECT_EQ(gFrontEndTitle.pictureCount, 0) << restart;
        EXPECT_EQ(gFrontEndTitle.titleTarget, 0.0f) << restart;
        EXPECT_EQ(gTitleLogo.titleTime, 0.0f) << restart;
        EXPECT_TRUE(rec_.InOrder({"Level_ReleaseThings", "FrontEnd_ResetGlobals"})) << restart;
    }
}

TEST_F(GameCoreTest, PlayFrameSwitchesToTheLevelChangeOnlyWhenItMay)
{
    LevelRecord next;
    next.index = 4;
    gPendingLevel = &next;
    // A change is pending from the start, so only the transition decides when it happens.
    gLevelChangePending = 1;
    // A fade-out still running holds the change back.
    Transition_Start(kStandardTransition, 2, 0.5f);
    Game_SetMode(&thing_, kModePlay);
    // While the screen is not yet covered the frame plays on as usual: the mode stays and the
    // characters are updated.
    Game_PlayModeUpdate(&thing_);
    EXPECT_EQ(thing_.mode, kModePlay);
    EXPECT_TRUE(rec_.Saw("Character_Update"));
    // At level 1.0 the transition covers the screen, so nothing holds the change back any longer.
    Transition_SetLevel(1.0f);
    rec_.steps.clear();
    Game_PlayModeUpdate(&thing_);
    EXPECT_EQ(thing_.mode, kModeLevelChange);
    // The frame that switches over leaves out the cutscene step; the log was cleared before it, so
    // earlier frames cannot hide that.
    EXPECT_FALSE(rec_.Saw("Cutscene_Step"));
}

// A boss fight whose area counter has taken ten hits starts its challenge before the world
// step, unless the level keeps it out, a pause latch holds, a cutscene plays or a transition covers
// the screen at all. The start asks to be skipped, so the challenge words stay as they were.
TEST_F(GameCoreTest, ABossFightWithTenHitsStartsItsChallengeBeforeTheWorldStep)
{
    LevelRecord level;
    AreaRecord area;
    WorldInfo world;
    world.level = &level;
    world.area = &area;
    gCurrentWorld = &world;
    Game_SetMode(&thing_, kModePlay);
    // The first row meets all the conditions and each later row breaks one. Nine hits are too few,
    // and the boss flag must be exactly 1, so 2 fails like 0. Level flag bit 24, the pause latch,
    // a cutscene and a cover of 0.25 each stop the start.
    struct Case {
        int32_t boss, hits;
        uint32_t levelFlags;
        uint8_t latch;
        int32_t cutscene;
        float cover;
        bool starts;
    } cases[] = {
        {1, 10, 0, 0, 0, 0.0f, true},        {1, 9, 0, 0, 0, 0.0f, false},
        {0, 10, 0, 0, 0, 0.0f, false},       {2, 10, 0, 0, 0, 0.0f, false},
        {1, 10, 1u << 24, 0, 0, 0.0f, false}, {1, 10, 0, 1, 0, 0.0f, false},
        {1, 10, 0, 0, 1, 0.0f, false},       {1, 10, 0, 0, 0, 0.25f, false},
    };
    for (const Case& c : cases) {
        rec_.steps.clear();
        gPlayFrame.bossFlag = c.boss;
        gPlayFrame.areaHitCounter = c.hits;
        level.flags = c.levelFlags;
        gTrailer.pauseLatch = c.latch;
        gCutscenePlaying = c.cutscene;
        // The transition is started anew for each row with that row's cover, so the cover of one
        // row does not carry over.
        Transition_Start(kStandardTransition, 1, c.cover);
        gPlayState.challengeMode = 0;
        // The end-sound word starts at 1 and the mode at 0, so a start that set up the challenge
        // would be seen in either of them.
        gPlayState.challengeEndSound = 1;
        Game_PlayModeUpdate(&thing_);
        EXPECT_EQ(rec_.Saw("Challenge_Start"), c.starts) << c.boss << " " << c.hits << " " << c.cover;
        if (c.starts) {
            // The challenge comes before the world step, of which StillScreen_StoreState is an
            // early part.
            EXPECT_TRUE(rec_.InOrder({"Challenge_Start", "StillScreen_StoreState"}));
        }
        EXPECT_EQ(gPlayState.challengeMode, 0);
        EXPECT_EQ(gPlayState.challengeEndSound, 1);
    }
    // Run for real the skipped start leaves the words alone too.
    rec_.real = {"Challenge_Start"};
    // The last row left a partly covered screen, so the conditions of the first row are set up
    // again before the actual start runs.
    gTrailer.pauseLatch = 0;
    gCutscenePlaying = 0;
    Transition_Start(kStandardTransition, 1, 0.0f);
    gPlayFrame.bossFlag = 1;
    gPlayFrame.areaHitCounter = 10;
    level.flags = 0;
    Game_PlayModeUpdate(&thing_);
    EXPECT_EQ(gPlayState.challengeMode, 0);
    EXPECT_EQ(gPlayState.challengeEndSound, 1);
    gPlayFrame.bossFlag = gPlayFrame.areaHitCounter = 0;
    gCurrentWorld = nullptr;
}

// The frame that starts a level change records the players' characters for the next level: their types, hit
// points and who plays, restored in full after a move on and only who plays after a restart. Without selection
// records nothing is recorded and nothing is restored.
TEST_F(GameCoreTest, ALevelChangeRecordsThePlayersForTheNextLevel)
{
    auto first = std::make_unique<CharacterInstance>();
    auto second = std::make_unique<CharacterInstance>();
    first->typeId = 2;
    first->hitPoints = 3;
    // Only the first character is under a player's control, so the snapshot must record 1 for it
    // and 0 for the second.
    first->stateFlags |= kCharacterPlayerControlled;
    second->typeId = 5;
    second->hitPoints = 4;
    CharacterInstance* savedSlots[8];
    std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedSlots);
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    PlayerSlots[0] = first.get();
    PlayerSlots[1] = second.get();
    // The selection records include types 2 and 5, the types of the two characters above.
    const CharSelectRecord records[] = {{2, 0, 0x84}, {5, 0, 0x84}, {-1, 0, 0}};
    LevelRecord next;
    next.index = 4;
    struct Case {
        const CharSelectRecord* records;
        uint8_t restart;
        int32_t restore;
        uint16_t types[2];
    };
    // The third number is the restore mode expected: 1 after a move to another level, 2 after a
    // restart and 0 when there are no selection records.
    const Case cases[] = {
        {records, 0, 1, {2, 5}},
        {records, 1, 2, {2, 5}},
        {nullptr, 0, 0, {kNoSnapshotType, kNoSnapshotType}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.restore);
        // A fresh snapshot has no type in any slot, so in the last case an unchanged entry proves
        // that nothing was recorded.
        gPlayerSnapshot = PlayerSnapshot{};
        gRestoreMode = 0;
        gCharSelectRecords = k.records;
        gRestartPending = k.restart;
        gPendingLevel = &next;
        gLevelChangePending = 1;
        // The previous case ended in the level-change mode, and the play update needs the play
        // mode again.
        Game_SetMode(&thing_, kModePlay);
        Game_PlayModeUpdate(&thing_);
        EXPECT_EQ(thing_.mode, kModeLevelChange);
        EXPECT_EQ(gRestoreMode, k.restore);
        EXPECT_EQ(gPlayerSnapshot.types[0], k.types[0]);
        EXPECT_EQ(gPlayerSnapshot.types[1], k.types[1]);
        // Slot 2 has no character, so its entry must stay empty whichever case runs.
        EXPECT_EQ(gPlayerSnapshot.types[2], kNoSnapshotType);
        if (k.records) {
            EXPECT_EQ(gPlayerSnapshot.records[0].hitPoints, 3);
            EXPECT_EQ(gPlayerSnapshot.records[0].playerControlled, 1);
            EXPECT_EQ(gPlayerSnapshot.records[1].hitPoints, 4);
            EXPECT_EQ(gPlayerSnapshot.records[1].playerControlled, 0);
        }
    }
    gCharSelectRecords = nullptr;
    gPlayerSnapshot = PlayerSnapshot{};
    gRestoreMode = 0;
    gRestartPending = 0;
    std::copy(std::begin(savedSlots), std::end(savedSlots), PlayerSlots);
}

// Each play frame advances the level's play timer by the frame time, except under the overlay's pause.
TEST_F(GameCoreTest, APlayFrameAdvancesTheLevelsPlayTimer)
{
    Game_SetMode(&thing_, kModePlay);
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.25f;
    gPlayFrame.levelPlayTime = 1.0f;
    Game_PlayModeUpdate(&thing_);
    // The timer check means something only if the frame stayed in play, so the test stops here
    // otherwise.
    ASSERT_EQ(thing_.mode, kModePlay);
    EXPECT_FLOAT_EQ(gPlayFrame.levelPlayTime, 1.25f);
    // Under the overlay's pause the same frame of 0.25 s adds nothing, and the timer stays at
    // 1.25.
    gPlayFrame.overlayPause = 1;
    Game_PlayModeUpdate(&thing_);
    EXPECT_FLOAT_EQ(gPlayFrame.levelPlayTime, 1.25f);
    gPlayFrame.overlayPause = 0;
    Game_FrameTime = savedFrame;
}

// A virtual game controller through the pad layer and the engine's pad
// records: its stick gives the game pad's direction masks, and Start pressed
// in play makes the pause request the next game-thing update takes.
TEST_F(GameCoreTest, AVirtualControllersStickAndStartReachTheGamePadAndThePause)
{
    padtest::PadLayer pads;
    pads.SetUp();
    pads.WriteDescription("pad.plist", padtest::XInputPadDescription());
    padtest::VirtualPad* pad = &pads.Attach(0x1234, 0x5678, 6, 4, 0, true);
    pads.Start();
    // The controller is connected on another path than this test's own calls, so the test waits
    // for it before it reads any input.
    ASSERT_TRUE(pads.WaitFor([&] { return pads.controller_->IsConnected(0); }));
    pads.Sync();
    auto context = std::make_unique<RyPadInputContext>();
    ry::test::UsePadContext(context.get());
    RyPadAssign(0, 0);
    // The game pads live in this buffer, with 64 bytes to spare, so it has to outlast their use;
    // the clean-up below clears them before the buffer goes.
    std::vector<uint8_t> memory(sizeof(GamePadState) * kGamePadSlots + 64);
    uint8_t* cursor = memory.data();
    ASSERT_TRUE(GamePads_InitFrom(&cursor, memory.data() + memory.size()));
    GamePads_Reset();

    auto player = std::make_unique<CharacterInstance>();
    player->stateFlags |= kCharPlayerControlled;
    player->playerIndex = 0;
    // The pad and the player belong together through this pointer and the player index, both
    // naming pad 0.
    player->typeBlock.control = &gGamePads[0];
    CharacterInstance* const savedSlot = PlayerSlots[0];
    PlayerSlots[0] = player.get();
    const int32_t savedCount = gPlayerCount;
    const PlayerTable savedTable = gPlayerTable;
    PlayerInfo info[1];
    gPlayerCount = 1;
    gPlayerTable.count = 1;
    gPlayerTable.records = info;
    LevelRecord level;
    level.flags = 0x2;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    gCurrentAreaIndex = -1;
    gPlayFrame.runClock = 1.0f;
    // Everything back however the test ends.
    struct Restore {
        // The clean-up runs in the destructor, so an ASSERT that leaves the test early still gives
        // everything back. The object is declared after the locals it refers to and is therefore
        // destroyed before them.
        std::function<void()> run;
        ~Restore() { run(); }
    } restore{[&] {
        SDL_JoystickSetVirtualButton(pad->joystick, 3, 0);
        gPlayerTable = savedTable;
        gPlayerCount = savedCount;
        PlayerSlots[0] = savedSlot;
        gCurrentWorld = nullptr;
        GamePads_Clear();
        RyPadContext = nullptr;
        pads.TearDown();
    }};
    // The pad code finds the game thing through its single instance, so the test watches that one
    // and not the fixture's thing_.
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    // A request left from before would make the null check after the stick movement fail, so it is
    // deleted first.
    delete thing->pauseRequest;
    thing->pauseRequest = nullptr;
    Game_SetMode(thing, kModePlay);

    // One frame passes the input along in order: the virtual device's events, then the engine's
    // pad record, then the game pad. In another order the game pad would see the state of the
    // frame before.
    auto frame = [&] {
        pads.Pump();
        ry::test::PadFrame(context.get());
        GamePads_UpdatePlayers(&world);
    };
    // The stick fully left and up: the left stick's direction masks.
    SDL_JoystickSetVirtualAxis(pad->joystick, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad->joystick, 1, -32768);
    frame();
    EXPECT_EQ(gGamePads[0].leftDirections & (kPadLeft | kPadUp), kPadLeft | kPadUp);
    // Moving the stick must not ask for a pause; only the button does that below.
    EXPECT_EQ(thing->pauseRequest, nullptr);
    SDL_JoystickSetVirtualAxis(pad->joystick, 0, 0);
    SDL_JoystickSetVirtualAxis(pad->joystick, 1, 0);

    // Start (the description's fourth button) asks for the pause; the update takes it.
    SDL_JoystickSetVirtualButton(pad->joystick, 3, 1);
    frame();
    EXPECT_EQ(gGamePads[0].requested & 0x800u, 0x800u); // Start
    ASSERT_NE(thing->pauseRequest, nullptr);
    EXPECT_EQ(thing->pauseRequest->kind, 1);
    // The pad code only leaves a request behind. The thing's next update pauses the game, notes
    // pad 0 as the one that asked and removes the request.
    Update(thing);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 1) << "the game is paused";
    EXPECT_EQ(gPause.pad, 0);
    EXPECT_EQ(thing->pauseRequest, nullptr);

}

TEST_F(GameCoreTest, PauseRequestsOnlyInPlay)
{
    Game_SetMode(&thing_, kModeLevelStart);
    // Outside play the request is ignored and no object is made.
    GameThing_RequestPause(&thing_, 1, 2);
    EXPECT_EQ(thing_.pauseRequest, nullptr);
    Game_SetMode(&thing_, kModePlay);
    GameThing_RequestPause(&thing_, 1, 2);
    ASSERT_NE(thing_.pauseRequest, nullptr);
    EXPECT_EQ(thing_.pauseRequest->kind, 1);
    // The port travels with the request and ends up in gPause.pad, so the pause knows which pad
    // opened it.
    EXPECT_EQ(thing_.pauseRequest->padPort, 1);
    Update(&thing_);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 1) << "the game is paused";
    EXPECT_EQ(gPause.pad, 1);
    EXPECT_EQ(thing_.pauseRequest, nullptr);
}

// The views draw through the engine's frame camera: the default camera is
// left as it is, a split screen's views make their cameras current in turn.
TEST_F(GameCoreTest, PlayerViewsDrawTheDefaultCameraUnlessTheScreenIsSplit)
{
    ASSERT_NE(gGameFramework, nullptr);
    const int32_t keptView = gGameFramework->currentView;
    // The current view is set to 3 so that the pass's return to view 0 can be seen.
    gGameFramework->currentView = 3;
    // One matrix element serves as a mark: as long as it reads -7, no other camera was made the
    // frame's.
    ryFrameState.currentCamera.world[12] = -7.0f;
    Game_DrawPlayerViews(nullptr);
    EXPECT_EQ(gGameFramework->currentView, 0) << "the pass starts on the main view";
    EXPECT_EQ(ryFrameState.currentCamera.world[12], -7.0f);

    VirtualSplitScreen state;
    VirtualSplitScreen_Init(&state);
    state.viewCount = 2;
    VirtualSplitScreen_AddPlayer(&state, 0, 0, 0);
    VirtualSplitScreen_AddPlayer(&state, 1, 1, 0);
    // The two cameras are marked 1 and 2 in the same element, so the value found afterwards tells
    // which view was drawn last.
    for (int32_t v = 0; v < state.viewCount; ++v) {
        RyMtxSetIdentity(state.views[v].camera.world);
        state.views[v].camera.world[12] = float(v + 1);
    }
    gGameFramework->currentView = 3;
    Game_DrawPlayerViews(&state); // two players, not yet split apart
    EXPECT_EQ(gGameFramework->currentView, 0);
    EXPECT_EQ(ryFrameState.currentCamera.world[12], -7.0f);

    // A split needs more than two views: until one of them has a split weight, the default camera
    // is drawn.
    state.views[0].splitWeight = 1.0f;
    ASSERT_TRUE(VirtualSplitScreen_IsSplit(&state));
    gGameFramework->currentView = 3;
    Game_DrawPlayerViews(&state);
    EXPECT_EQ(gGameFramework->currentView, 0);
    EXPECT_EQ(ryFrameState.currentCamera.world[12], 2.0f) << "the last view's camera is the frame's";
    EXPECT_EQ(state.views[1].camera.world[12], 2.0f) << "drawn through a copy";
    gGameFramework->currentView = keptView;
}

// Three players on a split-screen state of three views; players' slots,
// count and the game thing's mode are given back afterwards.
class SplitViewTest : public GameCoreTest {
protected:
    // The mode is set on the game thing's single instance because the split views read it there.
    // Each of the three players gets a slot in the local state, and control is left for the test
    // to give.
    void SetUp() override
    {
        GameCoreTest::SetUp();
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedSlots_);
        savedCount_ = gPlayerCount;
        savedMode_ = KuboGameThing_Instance()->mode;
        KuboGameThing_Instance()->mode = kModePlay;
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        for (int i = 0; i < 3; ++i)
            PlayerSlots[i] = &players_[i];
        gPlayerCount = 3;
        VirtualSplitScreen_Init(&state_);
        state_.viewCount = 3;
        for (int i = 0; i < 3; ++i)
            VirtualSplitScreen_AddPlayer(&state_, i, static_cast<uint8_t>(i), 0);
    }
    void TearDown() override
    {
        // The slots hold pointers to this fixture's players, so they go back before the fixture is
        // destroyed.
        std::copy(std::begin(savedSlots_), std::end(savedSlots_), PlayerSlots);
        gPlayerCount = savedCount_;
        KuboGameThing_Instance()->mode = savedMode_;
        GameCoreTest::TearDown();
    }
    // The character player k's view shows; null when it has no view.
    const void* Shown(int32_t k)
    {
        // A slot without a view gives null here, so this can be asked about a released player too.
        const SplitScreenView* view = VirtualSplitScreen_GetSlotView(&state_, VirtualSplitScreen_GetPlayerSlot(&state_, k));
        return view ? view->boundCharacter : nullptr;
    }
    // The slot number is used as an index directly, so the player must have a slot. A result of -1
    // means that the slot has no view.
    int8_t ViewOf(int32_t k) { return state_.slots[VirtualSplitScreen_GetPlayerSlot(&state_, k)].view; }

    CharacterInstance players_[3];
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    int32_t savedCount_ = 0;
    int32_t savedMode_ = 0;
    VirtualSplitScreen state_;
};

TEST_F(SplitViewTest, ControlledPlayersKeepTheirViewsAndOthersFollowOnlyWhenAsked)
{
    // Only player 0 is under control, and no follow request is set, so the two others lose the
    // views they were given.
    players_[0].stateFlags = kCharacterPlayerControlled;
    Game_UpdateSplitViews(&state_);
    EXPECT_EQ(Shown(0), &players_[0]);
    EXPECT_EQ(ViewOf(1), -1); // no follow request: released
    EXPECT_EQ(ViewOf(2), -1);

    // A released view is not taken back by a follow request.
    state_.viewMode = 2;
    Game_UpdateSplitViews(&state_);
    EXPECT_EQ(ViewOf(2), -1);
    // The request lasts for one update: the step sets it back to 0 even when there was no view
    // left to follow with.
    EXPECT_EQ(state_.viewMode, 0);

    // With views in place the others follow the first player without control.
    VirtualSplitScreen_Init(&state_);
    state_.viewCount = 3;
    for (int i = 0; i < 3; ++i)
        VirtualSplitScreen_AddPlayer(&state_, i, static_cast<uint8_t>(i), 0);
    // The view number is noted so that the test can tell keeping the same view from taking another
    // one.
    const int8_t kept = ViewOf(0);
    state_.viewMode = 2;
    Game_UpdateSplitViews(&state_);
    EXPECT_EQ(ViewOf(0), kept);
    EXPECT_EQ(Shown(0), &players_[0]);
    // Player 1 is the first without control, so both followers show that character: player 1 its
    // own and player 2 player 1's.
    EXPECT_EQ(Shown(1), &players_[1]);
    EXPECT_EQ(Shown(2), &players_[1]);

    // Locked, the followers let go; the controlled player's view stays.
    state_.locked = 1;
    // The request has to be made again, since the last update used it up. This way the lock alone
    // explains why the followers let go.
    state_.viewMode = 2;
    Game_UpdateSplitViews(&state_);
    EXPECT_EQ(ViewOf(1), -1);
    EXPECT_EQ(ViewOf(2), -1);
    EXPECT_EQ(Shown(0), &players_[0]);

    // A controlled player without a view takes a free one.
    players_[2].stateFlags = kCharacterPlayerControlled;
    // The views released just before are free, and a controlled player may take one without any
    // follow request.
    Game_UpdateSplitViews(&state_);
    EXPECT_EQ(Shown(2), &players_[2]);
}

TEST_F(SplitViewTest, TwoPlayersOnScreenSetTheirScreenDistanceAndViewTargets)
{
    RYCAMERA& cam = ryFrameState.currentCamera;
    const RYCAMERA savedCamera = cam;
    // The camera is placed to look along z, so the positions below have a known place on the
    // screen.
    ry::test::LookAlongZ(cam);
    players_[0].stateFlags = players_[1].stateFlags = kCharacterPlayerControlled;
    players_[0].position[0] = -3.0f;
    players_[1].position[0] = 3.0f;
    players_[0].position[2] = players_[1].position[2] = 10.0f;
    // The separation is worked out for two players on the screen, so the count is brought down
    // from the fixture's three.
    state_.activeSlots = 2;
    Game_UpdateSplitViews(&state_);
    // The players stand 6 apart at a depth of 10, and 6 / 10 = 0.6.
    EXPECT_NEAR(state_.separation, 0.6f, 1e-4);
    EXPECT_EQ(state_.views[ViewOf(0)].target[0], -3.0f);
    EXPECT_EQ(state_.views[ViewOf(1)].target[0], 3.0f);
    // One player under the AI: no split placement.
    state_.separation = 0.0f;
    // With the separation zeroed first, a value still at 0 shows that the step left it alone once
    // the second player lost control.
    players_[1].stateFlags = 0;
    Game_UpdateSplitViews(&state_);
    EXPECT_EQ(state_.separation, 0.0f);
    cam = savedCamera;
}

TEST_F(SplitViewTest, CutscenesOtherModesAndLayoutThreeReleaseEveryView)
{
    for (CharacterInstance& p : players_)
        p.stateFlags = kCharacterPlayerControlled;
    struct Case {
        const char* name;
        // The rows are a cutscene during play, a mode outside play, and screen layout 3 during
        // play. Each is enough by itself to release the views of players who are all under
        // control.
        int32_t mode;
        uint8_t cutscene;
        int32_t layout;
    } cases[] = {{"cutscene", kModePlay, 1, 0}, {"prepare area", kModePrepareArea, 0, 0}, {"layout 3", kModePlay, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from normal play, here in the entering mode, so that the controlled
        // players take their views again. Without this the second row would find them already
        // released and prove nothing.
        KuboGameThing_Instance()->mode = kModePlayEntering;
        gCutscenePlaying = 0;
        state_.layout = 0;
        Game_UpdateSplitViews(&state_);
        ASSERT_EQ(Shown(1), &players_[1]);
        KuboGameThing_Instance()->mode = c.mode;
        gCutscenePlaying = c.cutscene;
        state_.layout = c.layout;
        // A follow request is pending in all the rows, to show that it neither saves a view nor is
        // treated the same way in each case.
        state_.viewMode = 2;
        Game_UpdateSplitViews(&state_);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ViewOf(k), -1) << k;
        // The follow request outlives a cutscene frame only.
        EXPECT_EQ(state_.viewMode, c.cutscene ? 2 : 0);
    }
    gCutscenePlaying = 0;
}

} // namespace
