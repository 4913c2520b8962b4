// A level's cutscene set over scripts and scenes in a temporary data folder,
// the queue, start and end, and frame-by-frame playback with the cutscene
// music streamed by the framework's music player, the cue samples on the
// sound system and presses of the test's own for the players' pads.
#include "game/cutscenes/CutsceneMusic_test.h"
#include "game/cutscenes/CutsceneCueSamples_test.h"
#include "game/cutscenes/ClipList.h"
#include "game/levels/AreaPlayedCutscenes.h"
#include "game/cutscenes/CommonObjects.h"
#include "game/cutscenes/CutsceneGizmoHooks.h"
#include "gameapi/cutscene/CutsceneRenderPass.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSys.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneActors.h"
#include "game/levels/AreaTable.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "gameapi/cutscene/CutSceneImage_test.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "game/transitions/ScreenFade.h"
#include "game/camera/GameCamera.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/transitions/ScreenFadeHold.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystringbank.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/hud/KuboapiText.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/RySpecialScene_test.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hud/GamePanel.h"
#include "game/hud/StatusDisplay.h"
#include "game/controls/GamePads.h"
#include "gameapi/sound/MusicTrackPlayer.h"
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The current screen transition as "fade <kind> <direction>", empty with none.
std::string CurrentFade()
{
    // Kind and direction are printed as plain numbers, so the tests below compare whole strings: a
    // skip with nothing to follow gives "fade 5 1", while a skip or an end that leads to another
    // level gives "fade 6 2".
    const FadeBase* f = gScreenFadeCurrent;
    return f ? "fade " + std::to_string(f->GetType()) + " " + std::to_string(f->direction) : "";
}

// What the doubles write and read during a test. The service hooks are plain function pointers, so
// their lambdas cannot capture the fixture and reach this record through R instead.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<LevelRecord*> doors;
    // Pad bits for the next read. The padsPressed double hands them over and zeroes them, so a
    // press set before Frame() counts once and need not be cleared by the test.
    uint32_t pressed = 0;
    // Frame count of the scenes LoadSet writes, 11 by default. It is read while a scene is
    // written, so a test that wants another length has to set it before LoadSet; changing it later
    // does nothing to a loaded instance.
    float frames = 11.0f;
    bool Has(const std::string& c) const
    {
        for (const std::string& s : calls)
            if (s == c)
                return true;
        return false;
    }
};
// Points at the running test's recorder from SetUp to TearDown and is null between tests, so a
// double called outside a test would dereference null.
Recorder* R = nullptr;

// The world's gizmo system with the cutscene clip type and one clip gizmo,
// made in a region of its own; the registry and type come back after.
struct ClipGizmoLevel {
    // Replaces the fixture's fake registry t0 to t16 with a real one that holds a single type,
    // then builds the world's gizmo system over it. The kept pointers below are member
    // initialisers, so they read the globals before this body overwrites them.
    explicit ClipGizmoLevel(WorldInfo* w) : world(w)
    {
        // The second row of nulls ends the table; the registration gets no count for it.
        static constexpr GizmoTypeTableRow kTypes[] = {{GizCutscene_Register, nullptr}, {nullptr, nullptr}};
        gGizmoTypes = nullptr;
        uint8_t* cursor = arena.data();
        uint8_t* end = arena.data() + arena.size();
        RegisterGizmoTypes(&cursor, &end, kTypes, 512);
        // The gizmo system and its types come out of arena, while the world's own buffer gets a
        // separate block, so what is taken from one does not move the cursor of the other.
        world->bufferCursor = levelArena.data();
        world->bufferEnd = levelArena.data() + levelArena.size();
        world->gizmoSys = CreateGizmoSys(world, &cursor, &end);
        // clip stays null when the system was not made or the type did not register, so a test
        // asserts on it before use.
        if (world->gizmoSys && gGizmoCutsceneType >= 0)
            clip = static_cast<GizmoCutscene*>(GizmoManager::CreateGizmo(
                GizmoSys_GetManager(world->gizmoSys, gGizmoCutsceneType), world, nullptr, 0, 0));
    }
    // The gizmo system goes first, while the registry it was made with is still the current one;
    // after that the fixture's registry and type index come back. The arenas are members and are
    // freed after this body, so they still stand during the destroy call.
    ~ClipGizmoLevel()
    {
        GizmoSys_Destroy(world->gizmoSys);
        world->gizmoSys = nullptr;
        // Both pointers lead into levelArena, which dies with this object while the world lives
        // on.
        world->bufferCursor = world->bufferEnd = nullptr;
        KUBOMessageSys_Destroy();
        gGizmoTypes = keptTypes;
        gGizmoCutsceneType = keptType;
    }
    // A copy would destroy the same gizmo system and restore the globals a second time, so copying
    // is ruled out.
    ClipGizmoLevel(const ClipGizmoLevel&) = delete;
    ClipGizmoLevel& operator=(const ClipGizmoLevel&) = delete;

    WorldInfo* world;
    // Taken before the constructor's body runs. Within the fixture this is the address of its
    // types_ member, not null.
    GizmoTypeRegistry* keptTypes = gGizmoTypes;
    int32_t keptType = gGizmoCutsceneType;
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 20);
    std::vector<uint8_t> levelArena = std::vector<uint8_t>(1 << 16);
    GizmoCutscene* clip = nullptr;
};

// Most tests follow one path: write scripts into files_, call Defs with definitions built by Def,
// call LoadSet to build the set of LevelA, start a cutscene, then call Frame once per game frame.
// The level table, music player, sound cues and screen transitions behind it are the game's own;
// the pads are a double. Globals that SetUp replaces are put back in TearDown, so a test restores
// just those it changes itself.
class CutscenePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        R = &rec_;
        // LevelA becomes index 0 and LevelB index 1. The world stands on LevelA, so a definition
        // for LevelB belongs to another level, and a request for that level shows as
        // gCurrentLevelIndex == 1.
        levelText_ = "level_start\ndir d\nfile LevelA\nlevel_end\n"
                     "level_start\ndir d\nfile LevelB\nlevel_end\n";
        RyParser* p = RyParOpenMem("levels.txt", levelText_.data(), static_cast<uint32_t>(levelText_.size()));
        uint8_t* cursor = levelArena_.data();
        gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
        RyParCloseFile(p);
        world_.level = &gLevels[0];
        world_.levelIndex = 0;
        // The game's frame: a thirtieth of a second, counted from one.
        gGameFramework = &framework_;
        // At 30 frames a second a cutscene then advances exactly one scene frame per Frame() call,
        // since 30 * 1/30 = 1. The tests count on this when they expect whole frame numbers.
        framework_.frame.frameTime = 1.0f / 30.0f;
        framework_.frame.frameCount = 1;
        // The game's screen transitions, none current.
        ScreenFade_ClearCurrent();
        // The table is copied by value, emptied and filled with the registered kinds; TearDown
        // writes the copy back.
        keptFades_ = gScreenFadeTable;
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        CutsceneServices& s = gCutsceneServices;
        // Reading takes the press away. A second read in the same frame would get 0, so the tests
        // rely on one read per update.
        s.padsPressed = [] {
            const uint32_t p = R->pressed;
            R->pressed = 0;
            return p;
        };
        // The sound system streams the theme for the framework's music player.
        cues_ = std::make_unique<game::test::CueSamples>(
            std::vector<std::pair<std::string, std::string>>{CutsceneThemeMusic::ThemeStream()});
        ASSERT_TRUE(cues_->ok());
        // The music player is built after the sound system that streams its theme, and TearDown
        // resets them in the opposite order.
        music_ = std::make_unique<CutsceneThemeMusic>(true);
        ASSERT_GE(music_->Theme(), 0);
        // The string bank knows "hello"; the gizmo types are t0 to t16.
        files_.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\nhello All \"\" Hello\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
        // Seventeen names, one more than the sixteen hidden types a cutscene keeps, so a script
        // that lists them all runs past that limit.
        for (int32_t i = 0; i < kTypes; ++i)
            std::snprintf(typeRecords_[i].name, sizeof typeRecords_[i].name, "t%d", i);
        keptTypes_ = gGizmoTypes;
        gGizmoTypes = &types_;
        Level_IsNoneSelectedReset();
    }
    void TearDown() override
    {
        // The set goes before the game-wide state and the scene list are cleared, because its
        // cutscenes still own instances in that list. The definitions go after it, since the
        // cutscenes point at them.
        LevelCutscenes_Destroy(world_.cutscenes);
        Cutscenes_ResetState();
        SceneAnim_ClearAll();
        CutsceneTable_Clear();
        ClipList_Clear();
        gCutsceneServices = CutsceneServices_Defaults();
        ScreenFade_ClearCurrent();
        ScreenFade_SetHold(0);
        gScreenFadeTable = keptFades_;
        // The music player goes first, as it plays through the sound system that cues_ holds.
        music_.reset();
        cues_.reset();
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        gGizmoTypes = keptTypes_;
        gLevelSelection = LevelSelectionState{};
        Level_IsNoneSelectedReset();
        LevelsTest_ClearCatalogues();
        R = nullptr;
    }
    // Sets the requested level to -1, meaning none. It runs before and after each test, so a later
    // value of 1 can come only from a level request made during that test.
    static void Level_IsNoneSelectedReset()
    {
        gCurrentLevelIndex = -1;
        gLevelSelectionOverride = 0;
    }
    // Loads definitions from text in place of a file. The arena is filled from its start on each
    // call, so CutsceneDef pointers taken before a second call no longer stand for the same
    // definitions, and the set has to be loaded again afterwards.
    void Defs(const std::string& text)
    {
        // The text is kept in a member, so it outlives the call that parses it.
        defs_ = text;
        uint8_t* c = defArena_.data();
        CutsceneDefs_LoadText(defs_.data(), static_cast<uint32_t>(defs_.size()), nullptr, 0, &c,
                              defArena_.data() + defArena_.size());
    }
    // The directory is fixed to "cs", so Def("a", ...) pairs with the script cut\cs\a.txt and the
    // scene cut\cs\a.cu2. The body goes between the file line and the closing line, so each of its
    // lines needs its own line break.
    static std::string Def(const std::string& name, const std::string& body)
    {
        return "cutscene_start\ndir cs\nfile " + name + "\n" + body + "cutscene_end\n";
    }
    // Every definition without a scene file of the test's own gets one keyed
    // for the recorder's frame count (written again at each load).
    LevelCutsceneSet* LoadSet()
    {
        // The old set lives in arena_, which is filled again from the start below, so it has to be
        // destroyed before that. A test that has destroyed the set itself and nulled the pointer
        // comes through here with null.
        LevelCutscenes_Destroy(world_.cutscenes);
        world_.cutscenes = nullptr;
        // Writes a scene for each definition, whatever its level, unless the test has put its own
        // file at that path. With autoScenes_ off nothing is written, and an absent scene stays
        // absent.
        for (int32_t i = 0; autoScenes_ && i < gCutsceneDefCount; ++i) {
            const std::string path = ScenePath(gCutsceneDefs[i]);
            // A path in made_ is written again even though the file exists, so a changed
            // rec_.frames takes effect on the next load.
            if (made_.count(path) || !files_.Has(path)) {
                cu2test::Cu2 scene(12);
                // A scene lasts one frame more than its largest key, so keys at 0 and frames - 1
                // give the wanted count: for 11 frames the last key is at 10.
                scene.Light({0.0f, rec_.frames - 1.0f}, {1, 0});
                files_.Write(path, scene.Text());
                made_.insert(path);
            }
        }
        // Each load starts at the beginning of the region. After a load that gives no set the
        // cursor must stand here again, which a test checks.
        cursor_ = arena_.data();
        world_.cutscenes = LevelCutscenes_Load(&cursor_, arena_.data() + arena_.size(), 0, &world_);
        return world_.cutscenes;
    }
    // Has to match the path the loader builds from a definition, or LoadSet would write scenes
    // that nothing opens.
    static std::string ScenePath(const CutsceneDef& d) { return std::string("cut\\") + d.dir + "\\" + d.name + ".cu2"; }
    // The scene files the fixture wrote become unreadable.
    void BreakScenes()
    {
        // Twenty bytes of 0x7f are no scene, so each load of such a file fails. Automatic scenes
        // are then switched off, or the next LoadSet would write good ones over them.
        for (const std::string& path : made_)
            files_.Write(path, std::string(20, '\x7f'));
        autoScenes_ = false;
    }
    // One frame as the world update runs it.
    void Frame()
    {
        // The order matters. A cutscene that ends inside Cutscene_Update stays on the ended list,
        // still current, until this call in the next frame tears it down; the tests that read
        // endedCount straight after Frame() depend on that. Queued cutscenes start before the
        // update, so they get their first update in the same frame.
        Cutscene_FinishEnded(&world_);
        Cutscene_StartQueued(&world_);
        Cutscene_Update(&world_, 0);
        // Counted last, so stamps made during this frame carry its own number and the start hold
        // is measured from the frame the cutscene began in.
        ++framework_.frame.frameCount;
    }
    // Declared before framework_, so it is constructed before that framework exists and destroyed
    // after it has gone.
    ry::test::FrameworkGlobalsKept keptFramework_;
    GameFramework framework_;
    ScreenFadeTable keptFades_;
    game::test::PrintedText printed_;
    ry::test::FileLayerRoot files_;
    static constexpr int32_t kTypes = 17;
    GizmoTypeRecord typeRecords_[kTypes] = {};
    GizmoTypeRegistry types_{kTypes, 0, typeRecords_};
    GizmoTypeRegistry* keptTypes_ = nullptr;
    Recorder rec_;
    WorldInfo world_;
    std::unique_ptr<game::test::CueSamples> cues_;
    std::unique_ptr<CutsceneThemeMusic> music_;
    std::string levelText_, defs_;
    // Room for three level records and 16 bytes more, while the text defines two levels.
    std::vector<uint8_t> levelArena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 3 + 16);
    std::vector<uint8_t> defArena_ = std::vector<uint8_t>(1 << 16);
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(1 << 18);
    uint8_t* cursor_ = nullptr;
    // The scene paths this fixture wrote, as opposed to those a test supplied. It lets LoadSet
    // refresh its own files and lets BreakScenes spoil just these.
    std::set<std::string> made_;
    bool autoScenes_ = true;
};

// Runs one script with good and bad lines side by side and checks what each leaves behind. A line
// that is refused must not stop the lines after it, which is why the bad ones stand in the middle.
TEST_F(CutscenePlayTest, ScriptSettingsFadesSubtitlesAndSounds)
{
    // Of the fade lines, the first has a negative frame and is refused, the next two fill windows
    // 0 and 1, and the last adds no third window. Of the subtitles, one has equal start and end
    // times and one has no text; both are dropped, which leaves two.
    files_.Write("cut\\cs\\a.txt", "fpsec 25\nin_game\nfadescreen 5 -1 7 8\nfadescreen 10 20 30 40\nfadefog 1 2 3 4\n"
                                   "fadescreen 1 2 3 4\n"
                                   "subtitle text hello start_time 1 end_time 6 fade_time 3 colour 1 0.5 0 1\n"
                                   "subtitle text hello start_time 4 end_time 4\n"
                                   "subtitle start_time 1 end_time 2\n"
                                   "subtitle text missing start_time 1 end_time 2 fade_time 0.25\n"
                                   "play_sfx s7 frame 0.5 pos 2 0 5\nplay_sfx s9 frame 12 pos 1 2 3\nplay_sfx unknown\n"
                                   "blobshadow_fadenear 200\nblobshadow_fadefar 100\nblobshadow_alpha 300\n"
                                   "tex_anim 40 5\ntex_anim 3 0.5\ntex_anim 4 6\n"
                                   "dont_draw_gizmo_type nothing\n" +
                                       [] {
                                           // Names all seventeen registered types after one
                                           // unknown name. The unknown name takes no place, so t0
                                           // to t15 fill the sixteen entries and t16 is left out.
                                           std::string s;
                                           for (int i = 0; i < 17; ++i)
                                               s += "dont_draw_gizmo_type t" + std::to_string(i) + "\n";
                                           return s;
                                       }() +
                                       "drawgizmosys off\nunskippable\nmystery 1 2\n");
    // The script has to be on disc before LoadSet, which reads it while building the set; Defs
    // itself loads the definition alone.
    Defs(Def("a", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 1);
    const LevelCutscene& c = *set->objects[0];
    EXPECT_FLOAT_EQ(c.fps, 25.0f);
    // Masking with all three flags shows two things at once: in_game sets its own flag and also
    // clears the ones for taking over and for drawing the world.
    EXPECT_EQ(c.flags & (kCutsceneTakesOver | kCutsceneDrawWorld | kCutsceneInGame), kCutsceneInGame);
    EXPECT_TRUE(c.flags & kCutsceneUnskippable);
    EXPECT_TRUE(c.flags2 & kCutscene2HideAllGizmos);
    // The broken first line left window 0 uncounted; the next overwrote it.
    EXPECT_EQ(c.fadeWindowCount, 2);
    EXPECT_FLOAT_EQ(c.fadeWindows[0][0], 10.0f);
    EXPECT_FLOAT_EQ(c.fadeWindows[0][3], 40.0f);
    // Kind 1 marks the window that came from the fadefog line, in the order the script gave them.
    EXPECT_EQ(c.fadeKinds[1], 1);
    ASSERT_EQ(c.subtitleCount, 2);
    EXPECT_STREQ(c.subtitles[0].text, "Hello");
    EXPECT_FLOAT_EQ(c.subtitles[0].fadeTime, 0.0f); // 3 s fades do not fit 5 s
    // Colour parts are scaled to 255 and cut off, so 0.5 gives 127.5 and then 127. Alpha uses the
    // game's 0 to 128 scale instead, so 1 becomes 128.
    EXPECT_EQ(c.subtitles[0].g, 127);
    EXPECT_EQ(c.subtitles[0].a, 128);
    EXPECT_EQ(c.subtitles[1].text, GameText_Get(2)) << "a missing text becomes the game's stand-in";
    EXPECT_FLOAT_EQ(c.subtitles[1].fadeTime, 0.25f);
    EXPECT_EQ(c.sounds[0].sample, 7);
    // The script asked for frame 0.5. Playback begins at frame 1, so an earlier cue is moved up to
    // it.
    EXPECT_FLOAT_EQ(c.sounds[0].frame, 1.0f);
    EXPECT_EQ(c.sounds[0].flags, 0); // the zero ended the position
    EXPECT_EQ(c.sounds[1].flags, 1);
    // A name that resolves to no sample keeps its entry with 0xFFFF in place of a sample number.
    EXPECT_EQ(c.sounds[2].sample, 0xFFFF);
    // The near distance of 200 is pulled down to the far distance of 100, so near does not exceed
    // far even when the script gives them the wrong way round.
    EXPECT_EQ(c.blobShadowFadeNear, 100);
    EXPECT_EQ(c.blobShadowFadeFar, 100);
    // The script's 300 does not fit and is limited to 254.
    EXPECT_EQ(c.blobShadowAlpha, 254);
    EXPECT_EQ(c.eventBitCount, 1); // 40 is no event bit; a frame below 1 is not counted
    EXPECT_EQ(c.eventBits[0].bit, 4);
    EXPECT_EQ(c.hiddenGizmoTypeCount, 16);
    ASSERT_NE(c.hiddenGizmoTypes, nullptr);
    EXPECT_EQ(c.hiddenGizmoTypes[15], 15);
}

// Covers what joins a set: definitions of the level itself up to the capacity, and definitions of
// other levels when a clip gizmo of the level names them. Each change of definitions is followed
// by a fresh LoadSet.
TEST_F(CutscenePlayTest, SetTakesLevelAndGizmoDefinitionsUpToSixty)
{
    std::string text;
    for (int i = 0; i < 62; ++i)
        text += Def("c" + std::to_string(i), "level LevelA\n");
    // With 62 definitions of LevelA the set is full, so these two could not join in the first half
    // whatever named them.
    text += Def("other", "level LevelB\n") + Def("ours", "level LevelB\n");
    Defs(text);
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, kLevelCutsceneCapacity);
    EXPECT_STREQ(set->objects[0]->def->name, "c0");
    EXPECT_FLOAT_EQ(set->objects[0]->instance->frames, rec_.frames);
    EXPECT_FLOAT_EQ(set->objects[0]->instance->speed, 1.0f); // 30 fps at 1/30 s
    // With room, the definition of another level that a clip gizmo of the
    // level names joins the set.
    Defs(Def("c0", "level LevelA\n") + Def("other", "level LevelB\n") + Def("ours", "level LevelB\n"));
    {
        ClipGizmoLevel level(&world_);
        ASSERT_NE(level.clip, nullptr);
        // Index 2 is "ours" in the new definitions. The gizmo names it and does not name "other",
        // so exactly one of the two LevelB definitions is added, behind the level's own.
        level.clip->clips.push_back(&gCutsceneDefs[2]);
        set = LoadSet();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->count, 2);
        EXPECT_STREQ(set->objects[1]->def->name, "ours");
        // Destroyed while the gizmo system still exists. The pointer is nulled with it, since
        // LoadSet would otherwise destroy the same set again.
        LevelCutscenes_Destroy(set);
        world_.cutscenes = nullptr;
    }
    EXPECT_EQ(LoadSet()->count, 1) << "no gizmo names it any more";
    // A scene that does not load leaves the object out; none at all: no set.
    BreakScenes();
    EXPECT_EQ(LoadSet(), nullptr);
    // A failed build gives back the region it used: the cursor is where the load began.
    EXPECT_EQ(cursor_, arena_.data());
}

TEST_F(CutscenePlayTest, RealSceneFilesLoadIntoTheRegionAndPlayTheirKeyedLength)
{
    autoScenes_ = false; // the missing scene stays missing
    cu2test::Cu2 scene(12);
    scene.Actors({{"Hero", CU2_ACTOR_VISIBLE}});
    // Keys at 0, 9 and 4: the largest is 9, so the scene has 10 frames. Taking the last key in the
    // list would give 5.
    scene.Light({0.0f, 9.0f, 4.0f}, {1, 0, 1}); // the largest key, not the last, ends the scene
    files_.Write("cut\\cs\\a.cu2", scene.Text());
    files_.Write("cut\\cs\\broken.cu2", std::string(20, '\x7f'));
    Defs(Def("a", "level LevelA\n") + Def("broken", "level LevelA\n") + Def("absent", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 1); // the malformed and the missing scene are left out
    LevelCutscene* c = set->objects[0];
    auto* data = static_cast<CutSceneData*>(c->scene);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->actorCount, 1);
    EXPECT_STREQ(data->actors[0].name, "Hero");
    ASSERT_NE(c->instance, nullptr);
    EXPECT_EQ(c->instance->base, data);
    EXPECT_FLOAT_EQ(c->instance->frames, 10.0f);
    const auto* at = reinterpret_cast<const uint8_t*>(c->instance);
    // Both ends of the instance lie between the start of the region and the cursor, so the load
    // placed it there and moved the cursor past it.
    EXPECT_TRUE(at >= arena_.data() && at + sizeof(SceneAnimInstance) <= cursor_);
    EXPECT_EQ(SceneAnim_First(), c->instance);

    // Plays from frame 1 to its last keyed frame, then ends.
    ASSERT_EQ(Cutscene_Start(&world_, c), 1);
    float before = 0.0f, last = 0.0f;
    // The loop notes the clock before each frame and keeps the two latest values. The frame that
    // begins at 8 reaches 9, finishes the scene and sets the clock to 10. The cutscene is still
    // current then, so one more pass reads 10 before the teardown, leaving before = 8 and last =
    // 10. The bound of 100 turns a cutscene that never ends into a failure and not a hang.
    for (int i = 0; i < 100 && Cutscene_IsActive(); ++i) {
        before = last;
        last = c->instance->time;
        Frame();
    }
    EXPECT_FALSE(Cutscene_IsActive());
    // The step reaching frame 9 finishes it, which puts the clock at the frame count.
    EXPECT_FLOAT_EQ(before, 8.0f);
    EXPECT_FLOAT_EQ(last, 10.0f);

    // Destroying the set drops the scene record and takes the instance out of the framework's
    // list, so that list is empty again.
    LevelCutscenes_Destroy(set);
    EXPECT_EQ(c->scene, nullptr);
    EXPECT_EQ(SceneAnim_First(), nullptr);
    EXPECT_FLOAT_EQ(CutsceneScene_FrameCount(nullptr), 1.0f);
}

// The queue holds eight. A cutscene can be given as an object or found by name in the set; a
// refusal returns null and leaves the queue as it was.
TEST_F(CutscenePlayTest, QueueRefusesDuplicatesAndANinth)
{
    std::string text;
    for (int i = 0; i < 9; ++i)
        text += Def("q" + std::to_string(i), "level LevelA\n");
    Defs(text);
    LevelCutsceneSet* set = LoadSet();
    ASSERT_EQ(set->count, 9);
    EXPECT_EQ(Cutscene_Queue(nullptr, set, "q0"), set->objects[0]);
    // The object was queued by name just before, so passing it directly finds it already there and
    // is refused.
    EXPECT_EQ(Cutscene_Queue(set->objects[0], set, nullptr), nullptr);
    for (int i = 1; i < 8; ++i)
        EXPECT_NE(Cutscene_Queue(nullptr, set, ("q" + std::to_string(i)).c_str()), nullptr);
    EXPECT_EQ(Cutscene_Queue(nullptr, set, "q8"), nullptr);
    EXPECT_EQ(Cutscene_Queue(nullptr, set, "none"), nullptr);
    EXPECT_EQ(gCutscenes.queueCount, 8);
    // Queued counts as active; the one left out does not.
    EXPECT_TRUE(Cutscene_IsActive());
    EXPECT_TRUE(Cutscene_IsActive(set->objects[7]));
    EXPECT_FALSE(Cutscene_IsActive(set->objects[8]));
    // Nothing starts in this test, so the queue is emptied by hand to look at the current cutscene
    // on its own.
    gCutscenes.queueCount = 0;
    EXPECT_FALSE(Cutscene_IsActive());
    gCutscenes.current = set->objects[8];
    EXPECT_TRUE(Cutscene_IsActive());
    EXPECT_TRUE(Cutscene_IsActive(set->objects[8]));
    EXPECT_FALSE(Cutscene_IsActive(set->objects[0]));
    gCutscenes.current = nullptr;
}

// Sets the state fields directly, without starting anything. Cutscene_IsBusy looks at a request,
// which Cutscene_IsActive does not count, so the two answer different questions.
TEST_F(CutscenePlayTest, BusyWhileOneIsCurrentOrRequestedUntilTheRequestIsCleared)
{
    Defs(Def("busy", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_EQ(set->count, 1);
    EXPECT_FALSE(Cutscene_IsBusy());
    gCutscenes.requested = set->objects[0]->def;
    EXPECT_TRUE(Cutscene_IsBusy());
    Cutscene_ClearRequest();
    EXPECT_FALSE(Cutscene_IsBusy());
    gCutscenes.current = set->objects[0];
    EXPECT_TRUE(Cutscene_IsBusy());
    gCutscenes.current = nullptr;
}

// Runs without the fixture, so it saves the pads and both player slots itself and puts them back
// at the end. The input pads hold different bits, and the player a third one, which makes the
// source of each result readable: 0x10 | 0x40 = 0x50 comes from the input pads, 0x800 from the
// player.
TEST(CutscenePadsTest, APressComesFromThePlayersActivePadsOrWithoutPlayersFromTheFirstTwoInputPads)
{
    GamePadState* savedPads = gGamePads;
    CharacterInstance* savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    GamePadState input[2];
    input[0].requested = 0x10;
    input[1].requested = 0x40;
    gGamePads = input;
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    EXPECT_EQ(Cutscene_PadsPressed(true), 0x50u);

    auto player = std::make_unique<CharacterInstance>();
    GamePadState own;
    own.requested = 0x800;
    player->typeBlock.control = &own;
    PlayerSlots[1] = player.get();
    // One player is enough to stop the fallback: the result is 0 and not the input pads' 0x50,
    // even though this player's pad gives nothing.
    EXPECT_EQ(Cutscene_PadsPressed(true), 0u); // its pad is not active
    own.active = 1;
    EXPECT_EQ(Cutscene_PadsPressed(true), 0x800u);
    // The start-up cutscene always reads the input pads.
    EXPECT_EQ(Cutscene_PadsPressed(false), 0x50u);
    // With neither players nor input pads there is nothing to read, and the answer must be 0
    // without touching the null pointer.
    gGamePads = nullptr;
    PlayerSlots[1] = nullptr;
    EXPECT_EQ(Cutscene_PadsPressed(true), 0u);

    gGamePads = savedPads;
    PlayerSlots[0] = savedSlots[0];
    PlayerSlots[1] = savedSlots[1];
}

// A play_once cutscene that has been seen returns 0 from Cutscene_Start, unless a clip of the clip
// list is selected. The same start then also applies the cutscene's player objects.
TEST_F(CutscenePlayTest, PlayOnceSeenStartsOnlyFromTheClipList)
{
    Defs(Def("once", "level LevelA\nplay_once\n"));
    LevelCutsceneSet* set = LoadSet();
    LevelCutscene* c = set->objects[0];
    // Marks the definition as seen without playing it, so the first start below is refused for
    // that reason alone.
    Cutscene_MarkPlayed(c->def);
    EXPECT_EQ(Cutscene_Start(&world_, c), 0);
    ClipList list;
    CutsceneClip clip;
    list.clips = &clip;
    list.count = 1;
    // A list with a selected clip is what marks the start as a replay.
    list.selected = &clip;
    gClipList = &list;
    // Replayed from the list, its player objects are applied to the scene's
    // specials: one shown, one hidden, one put at its animation's end, held.
    ry::test::SpecialScene scene;
    RyAnimLocator locator{};
    locator.frameCount = 40;
    locator.time = 3.0f;
    // Two high bits for playing and looping plus 5 in the low bits. The low bits have to survive,
    // which the check for exactly 5u shows.
    locator.flags = (1u << 24) | (1u << 27) | 5u; // playing, looping
    scene.specials[2].linkPtr = &locator;
    const RyHSpecial shown{&scene.scene, &scene.specials[0]}, hidden{&scene.scene, &scene.specials[1]};
    // Both specials begin in the state opposite to the one expected, so neither check can pass
    // without the start having changed something.
    RySpecialSetVisible(&shown, 0, 0);
    RySpecialSetVisible(&hidden, 1, 0);
    // The last value of each entry chooses what happens: 1 shows the special, 2 hides it, and 4
    // puts its animation at the end, here from time 3 to the frame count of 40.
    CutscenePlayerObject players[3] = {
        {&scene.scene, &scene.specials[0], 1u}, {&scene.scene, &scene.specials[1], 2u}, {&scene.scene, &scene.specials[2], 4u}};
    c->playerObjects = players;
    c->playerObjectCount = 3;
    EXPECT_EQ(Cutscene_Start(&world_, c), 1);
    EXPECT_TRUE(c->instance->state & kSceneAnimAnimating);
    EXPECT_EQ(gCutscenes.current, c);
    EXPECT_NE(RySpecialIsVisible(&shown), 0);
    EXPECT_EQ(RySpecialIsVisible(&hidden), 0);
    EXPECT_FLOAT_EQ(locator.time, 40.0f);
    EXPECT_EQ(locator.flags, 5u) << "no longer playing or looping";
    // The list, its clip and the players array are locals, so the global and the cutscene must let
    // go of them before the test returns and TearDown runs.
    gClipList = nullptr;
    c->playerObjects = nullptr;
    c->playerObjectCount = 0;
}

// A cutscene with music passes two waits. After the start hold the music is started, and then the
// clock stays at frame 1 until the music is ready or 23 seconds have been waited.
TEST_F(CutscenePlayTest, MusicHoldsTheStartUntilReadyOrTwentyThreeSeconds)
{
    // The cues are written out of frame order on purpose. They play as the clock passes them, so
    // the result is 6 and then 5, not the order of the script.
    files_.Write("cut\\cs\\m.txt", "play_sfx s5 frame 3\nplay_sfx s6 frame 2\n");
    Defs(Def("m", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    LevelCutscene* c = set->objects[0];
    c->music = music_->Theme();
    c->fps = 30.0f;
    // Clears the track of the kind the cutscene music plays as, so the theme found there after the
    // start was set by the start itself.
    RyMusicSetKindTrack(music_->player.get(), 16, -1);
    ASSERT_EQ(Cutscene_Start(&world_, c), 1);
    EXPECT_EQ(music_->CurrentTrack(), music_->Theme()) << "the start cues its music";
    EXPECT_EQ(music_->ThemeChannel(), nullptr) << "but does not start it yet";
    // The hold works through the speed: the instance is animating, but at speed 0 its clock does
    // not move.
    EXPECT_FLOAT_EQ(c->instance->speed, 0.0f);
    EXPECT_TRUE(c->flags2 & kCutscene2WaitMusic);
    for (int i = 0; i < 6; ++i)
        Frame();
    const RyMusicChannel* channel = music_->ThemeChannel();
    ASSERT_NE(channel, nullptr) << "after the start hold the music is started";
    EXPECT_EQ(channel->state, RY_MUSIC_SLOT_START_REQUESTED);
    EXPECT_FLOAT_EQ(c->instance->time, 1.0f); // still held: the music is not ready
    // Never ready: after 23 seconds of waiting it runs anyway.
    int frames = 6;
    // Waiting 23 seconds takes about 690 frames at a thirtieth each, well below the limit of 2000
    // that ends the loop if the hold never lifts. Comparing with exactly 1.0 works because a held
    // clock is not stepped at all.
    while (c->instance->time == 1.0f && frames < 2000) {
        Frame();
        ++frames;
    }
    EXPECT_GE(c->musicWaitTime, 23.0f);
    EXPECT_LT(c->musicWaitTime, 23.1f);
    // Cues at the previous frame do not fire again; one at the current frame fires once.
    while (c->instance->time < 3.0f)
        Frame();
    EXPECT_EQ(cues_->Played(), (std::vector<uint16_t>{6, 5}));
}

// A cue fires when its frame lies after the previous clock value and not after the current one.
// Half-open steps like this let each cue fire once, however the steps fall.
TEST_F(CutscenePlayTest, SoundCueBoundsArePreviousExclusiveCurrentInclusive)
{
    files_.Write("cut\\cs\\s.txt", "play_sfx s1 frame 1\nplay_sfx s2 frame 2\nplay_sfx s3 frame 2.5\n");
    Defs(Def("s", "level LevelA\n"));
    LevelCutscene* c = LoadSet()->objects[0];
    ASSERT_EQ(Cutscene_Start(&world_, c), 1);
    // Moves past the start hold without running frames: the frame count jumps, the start stamp is
    // dropped and the music flags are cleared, so the next Frame() is the first real step.
    framework_.frame.frameCount += 10; // past the start hold
    c->startStamp = -1;
    c->flags2 &= ~(kCutscene2WaitMusic | kCutscene2HeldForMusic);
    Frame(); // first step: time stays 1.0
    Frame(); // 1.0 -> 2.0: the cue at 1.0 (the previous frame) stays silent, 2.0 fires
    EXPECT_EQ(cues_->Played(), (std::vector<uint16_t>{2}));
    // From 2 to 3 the cue at 2.5 lies inside the step and fires, while the one at exactly 2 was
    // already taken by the step before.
    Frame();
    EXPECT_EQ(cues_->Played(), (std::vector<uint16_t>{2, 3}));
}

// The world has no set here. The update must still clear what is valid for one frame, or the old
// values would go on being read in a level without cutscenes.
TEST_F(CutscenePlayTest, WithoutASetOnlyThePerFrameStateClears)
{
    gCutscenes.skipped = 1;
    gCutscenes.endedCount = 3;
    gCutscenes.cameraOnly = 1;
    // Just its address is used, as a value that must be gone afterwards; its content is never
    // read.
    SceneAnimInstance stale;
    gPublishedCutsceneScene = &stale; // a scene of a level that went
    Cutscene_Update(&world_, 0);
    EXPECT_EQ(gPublishedCutsceneScene.load(), nullptr);
    EXPECT_EQ(gCutscenes.skipped, 0u);
    EXPECT_EQ(gCutscenes.endedCount, 0);
    EXPECT_EQ(gCutscenes.endedCurrent, -1);
    EXPECT_EQ(gCutscenes.cameraOnly, 0u);
    EXPECT_EQ(music_->ThemeChannel(), nullptr) << "no music is started";
}

// Shared start for the skip tests: one long cutscene, allowed to be skipped, already running when
// the test takes over.
class SkipTest : public CutscenePlayTest {
protected:
    LevelCutscene* Running(const std::string& defs)
    {
        Defs(defs);
        // Set before LoadSet, which writes the scene with it. At 2000 frames, about 66 seconds,
        // none of these tests reaches the natural end, so an ended instance means it was skipped.
        rec_.frames = 2000.0f;
        LevelCutscene* c = LoadSet()->objects[0];
        gCutscenes.allowCutSkip = 1; // a first viewing is skippable only with it
        EXPECT_EQ(Cutscene_Start(&world_, c), 1);
        // Six frames bring the cutscene past its start hold before the test presses anything.
        for (int i = 0; i < 6; ++i)
            Frame();
        return c;
    }
    void FramesFor(float seconds)
    {
        // Adding a half rounds to the nearest frame; without it a product just below a whole
        // number, as float arithmetic can give, would lose a frame. 0.2 seconds gives 6 frames and
        // 2.2 seconds gives 66.
        for (int i = 0; i < static_cast<int>(seconds * 30.0f + 0.5f); ++i)
            Frame();
    }
};

// The prompt time starts at 2.6 seconds and counts down. A confirm press is taken from 2.3 down to
// 0.3, and refused while the prompt is still fading in or already fading out.
TEST_F(SkipTest, RequestShowsThePromptAndOnlyTheMiddleOfItSkips)
{
    LevelCutscene* c = Running(Def("k", "level LevelA\n"));
    gCutscenes.skipText = "Skip";
    rec_.pressed = 0x10; // a confirm press without a prompt does nothing
    Frame();
    EXPECT_FLOAT_EQ(c->skipPromptTime, 0.0f);
    rec_.pressed = 0x800;
    Frame();
    EXPECT_FLOAT_EQ(c->skipPromptTime, 2.6f);
    // Six frames bring the time from 2.6 to 2.4, still above 2.3, so the press that follows is
    // refused and the prompt simply goes on.
    FramesFor(0.2f); // in its first 0.3 s
    rec_.pressed = 0x10;
    Frame();
    EXPECT_FALSE(c->instance->state & kSceneAnimEnded);
    // About 2.37 seconds were left after that press; 66 more frames leave about 0.17, inside the
    // fade-out, so a press is refused again.
    FramesFor(2.2f); // into its last 0.3 s
    EXPECT_LT(c->skipPromptTime, 0.3f);
    EXPECT_GT(c->skipPromptTime, 0.0f);
    rec_.pressed = 0x10;
    Frame();
    EXPECT_FALSE(c->instance->state & kSceneAnimEnded);
    FramesFor(0.5f);
    EXPECT_FLOAT_EQ(c->skipPromptTime, 0.0f);
    // Another button of the request mask brings the prompt back. One second later 1.6 seconds are
    // left, in the middle part, and the confirm press skips.
    rec_.pressed = 0x40;
    Frame();
    rec_.pressed = 0x0;
    FramesFor(1.0f);
    rec_.pressed = 0x10;
    Frame();
    // The skipped cutscene is listed as ended but not yet torn down; that happens in the next
    // frame's Cutscene_FinishEnded, which this test does not reach.
    EXPECT_EQ(gCutscenes.endedCount, 1);
    EXPECT_EQ(gCutscenes.ended[0], c);
    EXPECT_EQ(gCutscenes.endedCurrent, 0);
    EXPECT_EQ(CurrentFade(), "fade 5 1");
}

TEST_F(SkipTest, AFirstViewingIsNotSkippableWithoutTheSetting)
{
    LevelCutscene* c = Running(Def("k", "level LevelA\n"));
    // Switched off after the start, so the setting counts when the button is pressed and not when
    // the cutscene began.
    gCutscenes.allowCutSkip = 0;
    ASSERT_TRUE(c->flags2 & kCutscene2FirstViewing);
    rec_.pressed = 0x800;
    Frame();
    EXPECT_FALSE(c->instance->state & kSceneAnimEnded);
    EXPECT_FLOAT_EQ(c->skipPromptTime, 0.0f);
}

// A skip follows the chain of next cutscenes to find where it leads. Here k leads to j and j back
// to k, so the walk has to notice that it goes round; without that Frame() would not return.
TEST_F(SkipTest, SkippingACircularChainEnds)
{
    LevelCutscene* c = Running(Def("k", "level LevelA\nnext_playcutscene j\n") + Def("j", "level LevelA\nnext_playcutscene k\n"));
    rec_.pressed = 0x800;
    Frame();
    EXPECT_TRUE(c->instance->state & kSceneAnimEnded);
    EXPECT_EQ(gCutscenes.queueCount, 0);
}

TEST_F(SkipTest, SkippingAChainGoesToTheLastNextLevelAndDoorWithoutQueuing)
{
    // The skip passes over f1 and f2 and takes the next level and arrival door from f2, the last
    // in the chain. Neither of them is queued, since the player skipped the whole chain.
    LevelCutscene* c = Running(Def("k", "level LevelA\nnext_playcutscene f1\n") +
                               Def("f1", "level LevelA\nnext_playcutscene f2\n") +
                               Def("f2", "level LevelA\nnext_playlevel LevelB arrival_door gate\n"));
    // The cutscene music plays.
    ASSERT_EQ(RyMusicPlay(music_->player.get(), 16, 0), 1);
    ASSERT_NE(music_->ThemeChannel(), nullptr);
    rec_.pressed = 0x800; // no prompt text: skips at once
    Frame();
    EXPECT_TRUE(c->instance->state & kSceneAnimEnded);
    EXPECT_EQ(gCutscenes.queueCount, 0);
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "gate");
    ASSERT_NE(music_->ThemeChannel(), nullptr);
    EXPECT_FLOAT_EQ(music_->ThemeChannel()->fadeSpeed, -1.0f) << "the music fades out";
    EXPECT_EQ(CurrentFade(), "fade 6 2");
}

// The follow-on belongs to LevelB and so is not in this level's set. The end therefore cannot
// queue it: it requests the other level and leaves the definition in pendingFollowOn for that
// level to open with.
TEST_F(CutscenePlayTest, NaturalEndWithAFollowOnInAnotherLevelRequestsIt)
{
    // The framework streams the scene; the game's music plays on channel 1.
    ry::test::FrameworkGlobalsKept kept;
    GameFramework* framework = &framework_;
    framework->streamMode = 13;
    const MusicStreamOps savedOps = gMusicStreamOps;
    const MusicPlayerState savedPlayer = gMusicPlayer;
    const MusicTrackEntry tracks[1] = {{100}};
    gMusicPlayer.tracks = tracks;
    gMusicPlayer.trackCount = 1;
    // The game's music plays as track 0 on channel 1, so the stream to be paused is the other one,
    // channel 0.
    gMusicPlayer.main = 0;
    gMusicPlayer.channel = 1;
    // Stands in for the stream's pause command and notes the channel. It goes through R because a
    // function pointer cannot capture.
    gMusicStreamOps.command4 = [](int32_t channel) { R->calls.push_back("pause stream " + std::to_string(channel)); };

    Defs(Def("n", "level LevelA\nnext_playcutscene there\n") + Def("there", "level LevelB\n"));
    rec_.frames = 4.0f;
    LevelCutscene* c = LoadSet()->objects[0];
    ASSERT_EQ(Cutscene_Start(&world_, c), 1);
    ASSERT_EQ(RyMusicPlay(music_->player.get(), 16, 0), 1); // the cutscene music plays
    ASSERT_NE(music_->ThemeChannel(), nullptr);
    // The scene has four frames; twelve leave room for the start hold and still bound the loop. It
    // stops in the frame of the end, before the teardown, which the Frame() further down then
    // performs.
    for (int i = 0; i < 12 && gCutscenes.endedCount == 0; ++i)
        Frame();
    EXPECT_EQ(gCutscenes.endedCount, 1);
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_EQ(gCutscenes.pendingFollowOn, &gCutsceneDefs[1]);
    EXPECT_EQ(gCutscenes.followOnFlag, 1u);
    EXPECT_EQ(CurrentFade(), "fade 6 2");
    const auto pauseStream = std::find(rec_.calls.begin(), rec_.calls.end(), "pause stream 0");
    ASSERT_NE(pauseStream, rec_.calls.end()) << "the stream the music is not on";
    EXPECT_EQ(music_->ThemeChannel()->pausedByGame, 1) << "and the cutscene's music";
    Frame(); // the end routine tears it down
    EXPECT_EQ(gCutscenes.current, nullptr);
    EXPECT_FALSE(c->instance->state & kSceneAnimAnimating);
    // The framework guard does not stand for these two, so the saved music player and stream
    // commands are put back here.
    gMusicPlayer = savedPlayer;
    gMusicStreamOps = savedOps;
}

TEST_F(CutscenePlayTest, ShadowsComeFromTheCurrentCutsceneElseTheLevel)
{
    files_.Write("cut\\cs\\sh.txt", "blobshadow_alpha 40\nblobshadow_fadefar 30\nblobshadow_fadenear 20\nreflect_range 7\n");
    Defs(Def("sh", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    // Static, so that the lambda needs no capture and can be passed as a plain function pointer.
    // It is zeroed separately because a static keeps its value when the test runs again in one
    // process.
    static int lit;
    lit = 0;
    auto light = [](WorldInfo*) { ++lit; };
    Cutscene_SetupShadows(&world_, light); // nothing plays
    EXPECT_EQ(lit, 0);
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[0]), 1);
    // A leftover count that the shadow setup has to bring back to 0 for the new frame.
    set->attachmentsUsed = 3;
    Cutscene_SetupShadows(&world_, light);
    EXPECT_EQ(lit, 2); // once, and again for a cutscene that draws the world
    EXPECT_EQ(gCutsceneShadows.alpha, 40);
    EXPECT_FLOAT_EQ(gCutsceneShadows.fadeNear, 20.0f);
    EXPECT_FLOAT_EQ(gCutsceneShadows.reflectRangeSquared, 49.0f);
    EXPECT_EQ(set->attachmentsUsed, 0);
    // Clears just the pointer to the current cutscene; the instance is still animating. That is
    // enough to make the values come from the level again.
    gCutscenes.current = nullptr;
    Cutscene_SetupShadows(&world_, light);
    EXPECT_EQ(gCutsceneShadows.alpha, gLevels[0].blobShadowAlpha);
    EXPECT_FLOAT_EQ(gCutsceneShadows.reflectRange, gLevels[0].reflectRange);
}

// There can be one current cutscene. Starting a second that takes over stops the first one's
// instance and moves both the current cutscene and the current camera to the new one.
TEST_F(CutscenePlayTest, SecondTakeOverStopsTheFirst)
{
    Defs(Def("one", "level LevelA\n") + Def("two", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[0]), 1);
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[1]), 1);
    EXPECT_FALSE(set->objects[0]->instance->state & kSceneAnimAnimating);
    EXPECT_EQ(gCutscenes.current, set->objects[1]);
    EXPECT_EQ(gCutscenes.currentCamera, set->objects[1]->instance);
}

// A clip gizmo holds definitions, not cutscenes. Its update looks up the definition's cutscene in
// the world's set and starts it, so queueing a clip changes nothing until GizmoCutscene_Update
// runs.
TEST_F(CutscenePlayTest, ClipGizmosPlayTheLevelsCutscenesThroughTheRealSystem)
{
    // Three cases for the lookup: a definition of this level, one without a level that is open to
    // gizmos, and one of another level, which is not found.
    Defs(Def("lvl", "level LevelA\n") + Def("giz", "can_be_gizcutscene\n") + Def("far", "level LevelB\n"));
    rec_.frames = 50.0f;
    LoadSet();
    // Points at the fixture's world for the length of this test and is nulled at the end, before
    // that world goes.
    gCurrentWorld = &world_;
    EXPECT_EQ(GizmoCutscene_FindDefinition(&world_, "far", ""), nullptr); // another level's
    void* def = GizmoCutscene_FindDefinition(&world_, "lvl", "LevelA");
    ASSERT_EQ(def, &gCutsceneDefs[0]);
    EXPECT_EQ(GizmoCutscene_FindDefinition(&world_, "giz", ""), &gCutsceneDefs[1]);
    {
        GizmoCutscene g;
        g.clips.push_back(def);
        GizmoCutscene_QueueClip(&g, 0, -1, 0);
        GizmoCutscene_Update(&g, &world_);
        LevelCutscene* c = world_.cutscenes->objects[0];
        EXPECT_EQ(g.playing, c);
        EXPECT_TRUE(c->instance->state & kSceneAnimAnimating);
        EXPECT_EQ(gCutscenes.current, c);
        GizmoCutscene_Stop(&g, &world_);
        EXPECT_FALSE(c->instance->state & kSceneAnimAnimating);
        EXPECT_EQ(gCutscenes.current, nullptr);
        // Played again from frame 7, it starts there.
        GizmoCutscene_PlayFrom(&g, 0, 7.0f, 1);
        GizmoCutscene_Update(&g, &world_);
        EXPECT_EQ(g.playing, c);
        EXPECT_TRUE(c->instance->state & kSceneAnimAnimating);
        EXPECT_FLOAT_EQ(c->instance->time, 7.0f);
        GizmoCutscene_Stop(&g, &world_);
        EXPECT_FALSE(c->instance->state & kSceneAnimAnimating);
        EXPECT_EQ(gCutscenes.current, nullptr);
    }
    gCurrentWorld = nullptr;
}

// Checks the alpha functions directly on objects filled by hand, without loading or playing
// anything.
TEST(CutscenePresentationTest, FadeWindowsFadesSubtitlesAndThePrompt)
{
    LevelCutscene c;
    // A window holds four frames: fade out from 10 to 20, full cover to 30, fade back until 40. At
    // 15 half the ramp is done, 5 / 10 * 128 = 64; at 35 half is left, again 64. Outside, and at
    // both outer edges, the result is -1, so nothing is drawn.
    c.fadeWindows[0][0] = 10;
    c.fadeWindows[0][1] = 20;
    c.fadeWindows[0][2] = 30;
    c.fadeWindows[0][3] = 40;
    struct {
        float frame;
        int32_t alpha;
    } const windows[] = {{9, -1}, {10, -1}, {15, 64}, {20, 128}, {29.5f, 128}, {35, 64}, {40, -1}, {41, -1}};
    for (const auto& w : windows)
        EXPECT_EQ(Cutscene_ScreenFadeAlpha(&c, w.frame, 100), w.alpha) << w.frame;
    c.fadeWindows[0][1] = 5; // out of order: ignored
    EXPECT_EQ(Cutscene_ScreenFadeAlpha(&c, 15, 100), -1);
    c.fadeInTime = 1.0f;
    // The timed fades turn seconds into frames through the frame rate, so a rate of 0 has to be
    // caught before it is used.
    c.fps = 0.0f; // no frame rate: the frame-based fades draw nothing
    EXPECT_EQ(Cutscene_ScreenFadeAlpha(&c, 1, 100), -1);
    // One second is now ten frames. The fade-in runs from frame 1, where it covers fully, to 11,
    // so frame 6 is half way and gives 64. The fade-out covers the last ten frames of 100, so 95
    // is half way as well.
    c.fps = 10.0f;
    EXPECT_EQ(Cutscene_ScreenFadeAlpha(&c, 1, 100), 128);
    EXPECT_EQ(Cutscene_ScreenFadeAlpha(&c, 6, 100), 64);
    c.fadeOutTime = 1.0f;
    EXPECT_EQ(Cutscene_ScreenFadeAlpha(&c, 95, 100), 64);

    CutsceneSubtitle s;
    s.startTime = 1.0f;
    s.endTime = 5.0f;
    EXPECT_EQ(Cutscene_SubtitleAlpha(&s, 1.0f), 128); // no fade time: full for the whole window
    EXPECT_EQ(Cutscene_SubtitleAlpha(&s, 5.5f), -1);
    s.fadeTime = 1.0f;
    EXPECT_EQ(Cutscene_SubtitleAlpha(&s, 1.5f), 64);
    EXPECT_EQ(Cutscene_SubtitleAlpha(&s, 4.5f), 64);

    // Both ends fade over 0.3 seconds and the full alpha is 96: at 2.45, 0.15 seconds after the
    // start, 0.15 / 0.3 * 96 = 48. At 0 the prompt is gone and gives -1. The tolerance of 1 allows
    // for cutting to a whole number.
    struct {
        float t;
        int32_t alpha;
    } const prompt[] = {{2.6f, 0}, {2.45f, 48}, {2.3f, 96}, {1.0f, 96}, {0.3f, 96}, {0.15f, 48}, {0.0f, -1}};
    for (const auto& p : prompt)
        EXPECT_NEAR(Cutscene_SkipPromptAlpha(p.t), p.alpha, 1) << p.t;
}

} // namespace

// The start-up cutscene over a file in the data folder and doubles of its
// scenes, music, pads and transitions.
#include "game/cutscenes/StartUpCutscene.h"
#include "game/basics/PermBuffer.h"
#include "game/characters/DrawnPolysTestSupport_test.h"
#include "game/levels/DrawnLinesTestSupport_test.h"
#include "gameapi/cutscene/SceneObjSample.h"
#include "ry2api/rycore/rycamera.h"

#include <cmath>

namespace {

// The start-up tests' counterpart of Recorder. The instance is for the test that builds a start-up
// cutscene by hand and does not load one.
struct StartUpRecorder {
    uint32_t pressed = 0;
    SceneAnimInstance instance;
};
StartUpRecorder* U = nullptr;

// The start-up cutscene's own load, begin, removal and release run for real,
// over the game's frame (half a second), the framework's start-up state and
// the screen transitions; the pads are the recorder's.
class StartUpCutsceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        U = &rec_;
        std::memset(&rec_.instance, 0, sizeof rec_.instance);
        gGameFramework = &framework_;
        // Half-second frames reach the three-second skip limit in a few updates; the skip test
        // counts in these steps.
        framework_.frame.frameTime = 0.5f;
        keptStartUpState_ = gGameFrameworkStartUpState;
        // Cleared so that an update does not begin the cutscene until the test raises the flag.
        // The earlier state is put back in TearDown.
        gGameFrameworkStartUpState.frameworkReady = 0;
        ScreenFade_ClearCurrent();
        keptFades_ = gScreenFadeTable;
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        StartUpCutsceneServices& s = gStartUpCutsceneServices;
        s.padsPressed = [] {
            const uint32_t p = U->pressed;
            U->pressed = 0;
            return p;
        };
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its cutscene behind; it is freed here, so
        // the next test does not find it.
        if (gStartUpCutscene)
            StartUpCutscene_Free(gStartUpCutscene);
        gStartUpCutsceneServices = StartUpCutsceneServices_Defaults();
        ScreenFade_ClearCurrent();
        gScreenFadeTable = keptFades_;
        gGameFrameworkStartUpState = keptStartUpState_;
        SceneAnim_ClearAll();
        U = nullptr;
    }
    ry::test::FrameworkGlobalsKept keptFramework_;
    GameFramework framework_;
    GameFrameworkStartUpState keptStartUpState_{};
    ScreenFadeTable keptFades_;
    ry::test::FileLayerRoot files_;
    StartUpRecorder rec_;
};

TEST_F(StartUpCutsceneTest, FileKeysCharactersAndTheSkipAfterThreeSeconds)
{
    // A cutscene of 300 frames at 30 a second (its light's last key at 299).
    cu2test::Cu2 scene(12);
    // The largest key is 299, and a scene lasts one frame more, which gives the 300 frames
    // expected below.
    scene.Light({0.0f, 299.0f}, {1, 0});
    files_.Write("cut\\intro\\intro.cu2", scene.Text());
    // The comment after the semicolon is not part of the instance name. The layer values combine
    // bit by bit: 1 | 4 | 0x10 = 0x15. The second character block has no char_end, so it is read
    // but not added.
    files_.Write("cut\\startcutscene.txt", "CutSceneFileName cut\\intro\\intro.cu2\nLevelFileName levels\\x\\x.gsc\n"
                                           "InstName Intro ; comment\nMusicName theme\n"
                                           "char_start\ndir heroes\nfile hero\nlayerbits 1 4 0x10\nchar_end\n"
                                           "char_start\ndir open\nfile never\n");
    std::vector<uint8_t> perm(1 << 20);
    // The permanent buffer's cursor and end are pointed at this test's memory, because
    // StartUpCutscene_Create takes its room from there. Both are put back before the vector goes.
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    *PermBuffer_Cursor() = perm.data();
    *PermBuffer_End() = perm.data() + perm.size();
    StartUpCutscene* o = StartUpCutscene_Create("cut\\startcutscene.txt");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(gStartUpCutscene, o);
    EXPECT_STREQ(o->sceneFileName, "cut\\intro\\intro.cu2");
    EXPECT_STREQ(o->instanceName, "Intro");
    EXPECT_STREQ(o->musicName, "theme");
    ASSERT_EQ(o->characters.size(), 1u); // the open block is not added
    EXPECT_STREQ(o->characters[0].file, "hero");
    EXPECT_EQ(o->characters[0].layerMask, 0x15u);
    EXPECT_EQ(o->state, 1);
    ASSERT_NE(o->instance, nullptr);
    SceneAnimInstance* instance = o->instance;
    EXPECT_FLOAT_EQ(instance->frames, 300.0f);
    // Noted now, since the slot's state is checked after the cutscene that owned it has been
    // freed.
    const int32_t slot = instance->sceneSlot;
    ASSERT_GE(slot, 0);
    // The framework's containers, which the begin activates the cutscene's in.
    ry::test::FrameworkGlobalsKept kept;
    GameFramework framework;
    GameFramework* const savedFramework = gGameFramework;
    LevelContainerManager* const savedManager = gLevelContainerManager;
    // This framework becomes the current one, so its frame time has to be set as well: the updates
    // read the step from whichever framework is current.
    gGameFramework = &framework;
    framework.frame.frameTime = 0.5f;
    gLevelContainerManager = &framework.levelContainers;
    auto* container = static_cast<LevelContainer*>(o->levelContainer);
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(framework.levelContainers.IsActive(container));

    o->flags |= kStartUpActive;
    StartUpCutscene_Update(o); // the game is not ready
    EXPECT_EQ(o->state, 1);
    gGameFrameworkStartUpState.frameworkReady = 1;
    StartUpCutscene_Update(o);
    EXPECT_EQ(o->state, 2);
    EXPECT_TRUE(framework.levelContainers.IsActive(container)) << "the begin activates the cutscene's container";
    // Half-second frames (the start frame already ran 0.5 s): presses
    // before 3 seconds are ignored.
    for (int i = 0; i < 4; ++i) {
        rec_.pressed = 0x800;
        StartUpCutscene_Update(o);
        EXPECT_EQ(o->state, 2) << i;
    }
    rec_.pressed = 0x800;
    StartUpCutscene_Update(o); // 3.0 s
    EXPECT_EQ(o->state, 3);
    EXPECT_EQ(CurrentFade(), "fade 6 2");
    // State 3 waits for the transition. Further updates leave it there until the fade is complete,
    // which the next lines bring about by setting the level to 1.
    StartUpCutscene_Update(o);
    EXPECT_EQ(o->state, 3);
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
    StartUpCutscene_Update(o);
    EXPECT_EQ(o->state, 4);
    EXPECT_TRUE(instance->state & kSceneAnimEnded);
    EXPECT_FALSE(framework.levelContainers.IsActive(container)) << "taken out of the active containers";
    // Freeing is a step of its own after state 4: the update finds nothing in use any more and
    // releases the object, so o must not be used past this line.
    StartUpCutscene_Update(o); // nothing in use: freed
    EXPECT_EQ(gStartUpCutscene, nullptr);
    EXPECT_EQ(gLevelEditor.slots[slot].state, kSceneSlotFree) << "the cutscene's scene slot went with it";
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
    gGameFramework = savedFramework;
    gLevelContainerManager = savedManager;
}

// Draws the overlay with a hand-made cutscene and checks two results: which camera the frame was
// given, and the fade rectangle that reached the vertex buffer.
TEST_F(StartUpCutsceneTest, WhilePlayingTheViewFollowsTheCameraTrackWithTheNearAndFarClips)
{
    // The view set for the frame is the frame state's current camera; a marker shows when it is not set.
    const RYCAMERA kept = ryFrameState.currentCamera;
    RYCAMERA marker{};
    marker.world[12] = -7.0f;
    std::vector<RYCAMERA> set;
    // Puts the marker in before each draw and records the camera only if the marker is gone, so a
    // draw that sets no view adds no entry.
    auto draw = [&](StartUpCutscene* o) {
        ryFrameState.currentCamera = marker;
        StartUpCutscene_DrawOverlay(o);
        if (ryFrameState.currentCamera.world[12] != -7.0f)
            set.push_back(ryFrameState.currentCamera);
    };
    // The overlay is the game's full-screen fade rectangle, read back from the engine's vertex buffer.
    level_test::DrawnLines batches;
    auto fades = [] {
        // Each rectangle is two triangles in clip space; the overlay covers all of it.
        std::vector<int32_t> alphas;
        const std::vector<RyPolyVertex> corners = chartest::DrawnPolyVertices();
        for (size_t i = 0; i + 6 <= corners.size(); i += 6) {
            // Low starts above and high below every real corner, so the first corner sets both.
            // The bounds of the six corners must reach from -1 to 1 on both axes.
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (size_t k = i; k < i + 6; ++k)
                for (int axis = 0; axis < 2; ++axis) {
                    lo[axis] = std::min(lo[axis], corners[k].position[axis]);
                    hi[axis] = std::max(hi[axis], corners[k].position[axis]);
                }
            for (int axis = 0; axis < 2; ++axis) {
                EXPECT_NEAR(lo[axis], -1.0f, 1e-5f) << "the whole screen";
                EXPECT_NEAR(hi[axis], 1.0f, 1e-5f) << "the whole screen";
            }
            // The alpha is the top byte of the vertex colour; the first corner stands for the
            // whole rectangle.
            alphas.push_back(int32_t(corners[i].colour >> 24));
        }
        return alphas;
    };
    SceneAnim_Create(&rec_.instance, 300.0f, 30.0f);
    StartUpCutscene o;
    o.flags = kStartUpActive;
    o.state = 2;
    o.instance = &rec_.instance;
    draw(&o);
    EXPECT_TRUE(set.empty()) << "no camera track has placed the camera";
    EXPECT_EQ(fades(), (std::vector<int32_t>{128}));

    SceneAnimCameraLens& lens = rec_.instance.cameraLens;
    // Fills in by hand what a camera track would leave on the instance: a placement with x = 4, a
    // focal length and the tracked flag. The flag is what lets the draw use the rest.
    std::memcpy(lens.matrix, RyMtxIdentity, sizeof lens.matrix);
    lens.matrix[12] = 4.0f;
    lens.focalLength = 35.0f;
    lens.tracked = 1;
    // States 2 and 3, playing and fading out, each set the view; state 4 comes after the end and
    // leaves the marker, so two entries are expected from three draws.
    for (int32_t state : {2, 3, 4}) {
        o.state = state;
        draw(&o);
    }
    ASSERT_EQ(set.size(), 2u) << "while playing and fading out only";
    EXPECT_FLOAT_EQ(set[0].world[12], 4.0f);
    EXPECT_FLOAT_EQ(set[0].nearDist, 0.01f);
    EXPECT_FLOAT_EQ(set[0].farDist, 2000.0f);
    // The view angle follows from the focal length: 12.7 * 0.945 is about 12.0, divided by 35
    // about 0.343, and twice its arc tangent about 0.66 radians.
    EXPECT_NEAR(set[0].fov, 2.0f * std::atan(12.7f * 0.945f / 35.0f), 1e-5f);
    o.instance = nullptr;
    ryFrameState.currentCamera = kept;
}

// The overlay covers fully at frame 1 and is gone by frame 30, so 15.5, midway, gives 64. It comes
// back from 210 to 240, with 225 midway, and then stays at 128 to the end.
TEST(StartUpCutsceneOverlayTest, ThreeHundredFramesFadeInFrom210AndCoverFrom240)
{
    EXPECT_EQ(StartUpCutscene_OverlayAlpha(1.0f, 300.0f), 128);
    EXPECT_EQ(StartUpCutscene_OverlayAlpha(15.5f, 300.0f), 64);
    EXPECT_EQ(StartUpCutscene_OverlayAlpha(100.0f, 300.0f), -1);
    EXPECT_EQ(StartUpCutscene_OverlayAlpha(210.0f, 300.0f), -1);
    EXPECT_EQ(StartUpCutscene_OverlayAlpha(225.0f, 300.0f), 64);
    EXPECT_EQ(StartUpCutscene_OverlayAlpha(240.0f, 300.0f), 128);
    EXPECT_EQ(StartUpCutscene_OverlayAlpha(299.0f, 300.0f), 128);
}

} // namespace

#include "game/cutscenes/CutsceneSteps.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/levels/LevelContainer.h"

namespace {

// From the definitions file through the permanent load's step, a level's
// set with the intro's script, the level opening, music held until ready,
// the cue, the subtitle and fade drawn, the skip through the prompt and the
// next level with its arrival door.
TEST_F(CutscenePlayTest, TheLevelIntroOpensPlaysIsSkippedAndLeadsToTheNextLevel)
{
    // The file pair cut\intro\opening follows from the dir and file lines, so the script and the
    // automatic scene have to use that path.
    files_.Write("cut\\cutscenes.txt", "cutscene_start\ndir intro\nfile opening\nlevel LevelA\nlevel_intro\n"
                                       "sfx theme\nnext_playlevel LevelB arrival_door north_gate\ncutscene_end\n");
    files_.Write("cut\\intro\\opening.txt", "play_sfx s12 frame 4\nfade_in_at_start 0.2\n"
                                            "subtitle text hello start_time 0 end_time 50\n");
    std::vector<uint8_t> perm(1 << 16);
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    *PermBuffer_Cursor() = perm.data();
    *PermBuffer_End() = perm.data() + perm.size();
    int32_t theme = -1;
    {
        // The definitions are read while this theme music exists, so the name on the sfx line can
        // be resolved. The id it gives is compared with the fixture's own afterwards.
        CutsceneThemeMusic music;
        theme = music.Theme();
        CutScenes_ConfigureList();
    }
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
    ASSERT_GE(theme, 0);
    ASSERT_EQ(gCutsceneDefCount, 1);
    EXPECT_EQ(theme, music_->Theme());
    EXPECT_EQ(gLevels[0].introCutscene, &gCutsceneDefs[0]);

    rec_.frames = 600.0f;
    LoadSet();
    ASSERT_NE(world_.cutscenes, nullptr);
    // No track is set before the opening, so the theme found below was cued by the cutscene's
    // start.
    RyMusicSetKindTrack(music_->player.get(), 16, -1);
    Cutscene_StartLevelOpening(&world_);
    LevelCutscene* c = world_.cutscenes->objects[0];
    ASSERT_EQ(gCutscenes.current, c);
    EXPECT_FLOAT_EQ(gCutscenes.barsLevel, 1.0f);
    EXPECT_EQ(music_->CurrentTrack(), theme);
    gCutscenes.allowCutSkip = 1;
    gCutscenes.skipText = "Skip";

    // The music reports ready after 20 frames: until then frame 1 holds.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FLOAT_EQ(c->instance->time, 1.0f);
    ASSERT_NE(music_->ThemeChannel(), nullptr) << "the music is started";
    ASSERT_TRUE(music_->WaitUntilReady());
    // The panel draws the playing cutscene's fades and subtitles.
    GamePanel panel;
    std::vector<int32_t> fadeAlphas;
    // The clock runs from frame 1, and six steps take it past 4, where the cue stands. The fade-in
    // of 0.2 seconds is six frames at 30 a second, so the noted alphas fall over the same steps.
    for (int i = 0; i < 6; ++i) {
        Frame();
        Cutscene_Step(); // the play frame's start: a cutscene plays
        panel.Draw();
        fadeAlphas.push_back(Cutscene_ScreenFadeAlpha(c, c->instance->time, c->instance->frames - 1.0f));
    }
    EXPECT_GT(c->instance->time, 4.0f);
    EXPECT_EQ(cues_->Played(), std::vector<uint16_t>{12});
    EXPECT_GT(fadeAlphas.front(), 0);
    EXPECT_LT(fadeAlphas.back(), fadeAlphas.front()); // fading in
    ASSERT_FALSE(printed_.runs().empty());
    EXPECT_EQ(printed_.runs().back().text, "Hello");

    rec_.pressed = 0x800;
    Frame();
    EXPECT_FLOAT_EQ(c->skipPromptTime, 2.6f);
    // Twelve frames are 0.4 seconds, more than the 0.3 the prompt needs to fade in. It then stands
    // at its full alpha of 96 and a confirm press is accepted.
    for (int i = 0; i < 12; ++i)
        Frame();
    Cutscene_DrawSkipPrompt();
    EXPECT_EQ(printed_.runs().back().text, "Skip");
    EXPECT_EQ(printed_.runs().back().Alpha(), 96);
    rec_.pressed = 0x10;
    Frame();
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "north_gate");
    // The skip goes past the rest of the scene without firing cues: still the one that played
    // earlier.
    EXPECT_EQ(cues_->Played().size(), 1u);
    Frame();
    EXPECT_EQ(gCutscenes.current, nullptr);
    Cutscene_Step(); // and nothing plays any more
    CutsceneTable_Clear(); // the table lives in this test's buffer
}


// Checks where the default load puts things and that incomplete data is tolerated: neither the
// level scene nor the character's scene exists, yet the cutscene loads and keeps its entry with a
// null scene.
TEST_F(StartUpCutsceneTest, TheDefaultLoadReadsTheSceneIntoThePermanentBufferAndFreeReleasesIt)
{
    cu2test::Cu2 scene(12);
    scene.Actors({{"Hero", CU2_ACTOR_VISIBLE}});
    scene.Light({0.0f, 9.0f, 4.0f}, {1, 0, 1});
    files_.Write("cut\\intro\\intro.cu2", scene.Text());
    files_.Write("cut\\startcutscene.txt", "CutSceneFileName cut\\intro\\intro.cu2\nLevelFileName levels\\x\\x.gsc\n"
                                            "char_start\ndir heroes\nfile hero\nchar_end\n");
    std::vector<uint8_t> perm(1 << 20);
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    *PermBuffer_Cursor() = perm.data();
    *PermBuffer_End() = perm.data() + perm.size();
    StartUpCutscene* o = StartUpCutscene_Create("cut\\startcutscene.txt");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->instance, nullptr);
    EXPECT_NE(o->cutsceneScene, nullptr);
    EXPECT_EQ(o->instance->base, o->cutsceneScene);
    EXPECT_FLOAT_EQ(o->instance->frames, 10.0f);
    EXPECT_FLOAT_EQ(o->rate, 30.0f);
    const auto* at = reinterpret_cast<const uint8_t*>(o->instance);
    EXPECT_TRUE(at >= perm.data() && at < perm.data() + perm.size());
    ASSERT_NE(o->levelContainer, nullptr);
    EXPECT_STREQ(static_cast<LevelContainer*>(o->levelContainer)->name, "StartUpCutscene::LevelContainer");
    // The level scene and the character's scene are not in the data root.
    EXPECT_EQ(o->levelScene, nullptr);
    EXPECT_EQ(o->levelSceneSlot, -1);
    ASSERT_EQ(o->characters.size(), 1u);
    EXPECT_EQ(o->characters[0].scene, nullptr);
    StartUpCutscene_Free(o);
    EXPECT_EQ(gStartUpCutscene, nullptr);

    // Without a scene file nothing plays; without a buffer nothing loads.
    files_.Write("cut\\none.txt", "CutSceneFileName cut\\intro\\absent.cu2\n");
    o = StartUpCutscene_Create("cut\\none.txt");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->instance, nullptr);
    StartUpCutscene_Free(o);
    *PermBuffer_Cursor() = nullptr;
    StartUpCutscene probe;
    EXPECT_FALSE(StartUpCutscene_LevelContainer(&probe));
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
}

TEST_F(StartUpCutsceneTest, ItsActorsArePuppetsOfTheirEntriesDrawnAtTheirPlaceWithTheEntrysParts)
{
    cu2test::Cu2 scene(12);
    // The first actor differs from its entry "hero" in case alone; the second has no entry and
    // must stay without a character.
    scene.Actors({{"HERO", CU2_ACTOR_VISIBLE}, {"stranger", CU2_ACTOR_VISIBLE}});
    files_.Write("cut\\intro\\intro.cu2", scene.Text());
    ry::test::SceneFile character;
    character.skeletons = ry::test::StreamBytes().count(1).bytes(ry::test::Skeleton(4, 2)).s;
    files_.Write("chars\\heroes\\hero_ruv.ghg", character.Bytes());
    // The mask 0x3 asks for two parts, while the model below has one, so the draw must limit
    // itself to the parts that exist.
    files_.Write("cut\\startcutscene.txt", "CutSceneFileName cut\\intro\\intro.cu2\n"
                                            "char_start\ndir heroes\nfile hero\nlayerbits 0x3\nchar_end\n");
    std::vector<uint8_t> perm(1 << 20);
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    *PermBuffer_Cursor() = perm.data();
    *PermBuffer_End() = perm.data() + perm.size();
    // A level cutscene's hooks were in place before.
    cutSceneHooks.objectEnd.store(CutsceneActor_PlaceCharacter);
    StartUpCutscene* o = StartUpCutscene_Create("cut\\startcutscene.txt");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(cutSceneHooks.draw.load(), StartUpCutscene_DrawChar);
    EXPECT_EQ(cutSceneHooks.sceneLoaded.load(), StartUpCutscene_ObjectHook);
    EXPECT_EQ(cutSceneHooks.objectEnd.load(), nullptr);
    EXPECT_EQ(cutSceneHooks.node.load(), nullptr);
    EXPECT_EQ(cutSceneHooks.actorRedirect.load(), &CutsceneActor_Redirect);
    ASSERT_NE(o->instance, nullptr);
    ASSERT_EQ(o->characters.size(), 1u);
    ASSERT_NE(o->characters[0].scene, nullptr);
    CutSceneData* data = o->instance->base;
    ASSERT_EQ(data->actorCount, 2);
    EXPECT_EQ(data->actors[0].character, &o->characters[0]) << "matched by file name, case aside";
    EXPECT_EQ(data->actors[1].character, nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(data->actors[i].record[88] & CU2_ACTOR_KEEP_STATE) << "every actor is a puppet";

    // The entry's model draws its part 0 through a special of the drawn scene at its
    // root joint; the lights are asked for where the actor stands.
    ry::test::DrawnScene<1> drawnScene;
    RySpecial& part = drawnScene.Add();
    part.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
    RyHSpecial partHandle = drawnScene.Handle(0);
    // The engine gives the model as constant; the test casts that away to swap in a layer of its
    // own for the draws and puts the kept layers back before the free.
    auto* model = const_cast<RyModel*>(CharSysEngine_Model(static_cast<const RyGScene*>(o->characters[0].scene)));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->layerCount, 1);
    ASSERT_EQ(model->jointCount, 2);
    // One handle for each joint of the model: the root joint carries the part, and the second
    // joint has nothing to draw.
    RyHSpecial* rigid[2] = {&partHandle, nullptr};
    RyModelLayer layer{};
    layer.rigidA = rigid;
    const RyModelLayer* const keptLayers = model->layers;
    model->layers = &layer;
    // Records where the lights are asked for. Position and draw can then be compared, as both must
    // follow the actor.
    struct LitAt : RyLightSetParams {
        std::vector<float> x;
        void Hook(const float* at, RyObjectLighting*) override { x.push_back(at[0]); }
    } lights;
    ryLightSets.override = &lights;
    // Turns the lights and draws since the last call into short strings and clears both lists, so
    // each check sees just the draws made right before it.
    auto draws = [&] {
        std::vector<std::string> out;
        if (!lights.x.empty())
            out.push_back("light " + std::to_string(int(lights.x[0])));
        for (const ry::test::SceneDraw& d : drawnScene.Draws())
            out.push_back("draw " + std::to_string(d.special) + " at " + std::to_string(int(d.at[0])));
        lights.x.clear();
        drawnScene.Clear();
        return out;
    };
    StartUpCutscene_DrawChar(0, o->instance, 1.0f, 0);
    StartUpCutscene_DrawChar(1, o->instance, 1.0f, 0); // no entry: nothing
    // The scene has actors 0 and 1, so index 2 lies past the end and must draw nothing.
    StartUpCutscene_DrawChar(2, o->instance, 1.0f, 0);
    // The model has one part: the mask's second bit names none.
    EXPECT_EQ(draws(), (std::vector<std::string>{"light 1", "draw 0 at 1"}));
    // With the placed flag the instance's origin is applied to the actor's own position: 1 + 5 = 6
    // for the light as well as for the draw.
    o->instance->state |= kSceneAnimPlaced;
    std::memcpy(o->instance->origin, RyMtxIdentity, sizeof o->instance->origin);
    o->instance->origin[12] = 5.0f;
    StartUpCutscene_DrawChar(0, o->instance, 1.0f, 0);
    EXPECT_EQ(draws(), (std::vector<std::string>{"light 6", "draw 0 at 6"})) << "moved by the placement";
    o->characters[0].layerMask = 0x2;
    StartUpCutscene_DrawChar(0, o->instance, 1.0f, 0);
    EXPECT_TRUE(draws().empty()) << "no part of the model left to draw";
    // The layer is a local of this test, so the model gets its own layers back before the cutscene
    // releases it.
    model->layers = keptLayers;
    StartUpCutscene_Free(o); // forgets the model it drew with before the scene goes
    CutSceneHooks_Reset();
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
}

// The smallest editor stream: its version only.
std::string EmptyEditorStream()
{
    std::vector<uint8_t> memory(256);
    const uint32_t handle = RyFileMemOpen(memory.data(), uint32_t(memory.size()), 1);
    int64_t size = 0;
    {
        // The stream has its own scope, so it is destroyed before the handle is closed. The size
        // is read inside it, while the handle is open and the chunk has been ended.
        EdFileOutputStream out(handle, false);
        out.BeginChunk("StreamInfo");
        const int32_t version = 20;
        out.Write(&version, 4, 1);
        out.EndChunk();
        size = RyFileGetPos(handle);
    }
    RyFileClose(handle);
    // Returns just the bytes written, not the whole 256-byte block, so the file ends where the
    // stream ends.
    return std::string(reinterpret_cast<char*>(memory.data()), size_t(size));
}

TEST_F(StartUpCutsceneTest, ItsLevelSceneBindsItsActorsItsLightingLoadsAndBeginOpensSlotsAndContainer)
{
    char lighting[64];
    ASSERT_TRUE(StartUpCutscene_LightingPath("levels\\x\\x.gsc", lighting, sizeof lighting));
    EXPECT_STREQ(lighting, "levels\\x\\x_LIGHTING.LED");
    ASSERT_TRUE(StartUpCutscene_LightingPath("levels\\a.b\\x", lighting, sizeof lighting));
    EXPECT_STREQ(lighting, "levels\\a.b\\x_LIGHTING.LED") << "a dot in a folder is no extension";
    // Eight bytes cannot hold the path. The function has to report that and not hand back a
    // shortened name.
    EXPECT_FALSE(StartUpCutscene_LightingPath("levels\\x\\x.gsc", lighting, 8));

    ry::test::FrameworkGlobalsKept kept;
    GameFramework framework;
    GameFramework* const savedFramework = gGameFramework;
    LevelContainerManager* const savedManager = gLevelContainerManager;
    gGameFramework = &framework;
    framework.frame.frameTime = 0.5f;
    gLevelContainerManager = &framework.levelContainers;
    cu2test::Cu2 scene(12);
    // The actor and the level scene's object share the name "Lamp", which is how the load binds
    // one to the other.
    scene.Actors({{"Lamp", CU2_ACTOR_VISIBLE}});
    scene.Light({0.0f, 9.0f, 4.0f}, {1, 0, 1});
    files_.Write("cut\\intro\\intro.cu2", scene.Text());
    files_.Write("levels\\x\\x_ruv.gsc", ry::test::OneSpecialScene("Lamp"));
    files_.Write("levels\\x\\x_LIGHTING.LED", EmptyEditorStream());
    files_.Write("cut\\startcutscene.txt", "CutSceneFileName cut\\intro\\intro.cu2\nLevelFileName levels\\x\\x.gsc\n");
    std::vector<uint8_t> perm(1 << 20);
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    *PermBuffer_Cursor() = perm.data();
    *PermBuffer_End() = perm.data() + perm.size();
    StartUpCutscene* o = StartUpCutscene_Create("cut\\startcutscene.txt");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->levelScene, nullptr);
    ASSERT_GE(o->levelSceneSlot, 0);
    ASSERT_GE(o->lightingSlot, 0) << "the lighting file loads into a slot";
    EXPECT_NE(o->lightingSlot, o->levelSceneSlot);
    ASSERT_NE(o->instance, nullptr);
    const CutSceneData* data = o->instance->base;
    RyHSpecial lamp{};
    ASSERT_TRUE(RySpecialFind(static_cast<RyGScene*>(o->levelScene), &lamp, "Lamp"));
    EXPECT_EQ(data->actors[0].handle.special, lamp.special) << "bound to the level scene's object";

    auto* container = static_cast<LevelContainer*>(o->levelContainer);
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(framework.levelContainers.IsActive(container));
    StartUpCutscene_Begin(o);
    // Beginning opens three slots: the level scene, its lighting and the cutscene itself. Each
    // must be both active and visible, so the mask is compared with the full pair of flags.
    for (int32_t slot : {o->levelSceneSlot, o->lightingSlot, o->instance->sceneSlot}) {
        ASSERT_GE(slot, 0);
        const SceneSlot* st = SceneTable_GetSlotState(&gLevelEditor, slot);
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->flags & (kSceneSlotActive | kSceneSlotVisible), kSceneSlotActive | kSceneSlotVisible) << slot;
    }
    EXPECT_TRUE(framework.levelContainers.IsActive(container));
    StartUpCutscene_RemoveContainer(o);
    EXPECT_FALSE(framework.levelContainers.IsActive(container));

    // Copied out because o is gone after the free, while the slot it used is still to be checked.
    const int32_t lightingSlot = o->lightingSlot;
    StartUpCutscene_Free(o);
    EXPECT_EQ(gLevelEditor.slots[lightingSlot].state, kSceneSlotFree) << "the lighting slot goes with it";
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
    gGameFramework = savedFramework;
    gLevelContainerManager = savedManager;
}

} // namespace

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/cutscenes/CutsceneActors.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "gameapi/levels/ResourceLoader.h"

namespace {

// Two types, "Hero" and "Owl", on the real character table, Hero's record in a
// level context made current; all put back when it goes.
struct HeroAndOwlTable {
    // These three read the globals before the constructor's body replaces them. The last one goes
    // through gResourceLoader, so a test has to create its LoaderScope before this object.
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    ResContext* const savedCurrent = gResourceLoader->current;
    CharListEntry list[2];
    ResContext level{};
    CharRecord hero;
    bool made = false;

    explicit HeroAndOwlTable(CharacterParams* heroParams = nullptr, CharacterParams* owlParams = nullptr)
    {
        std::strcpy(list[0].name, "Hero");
        std::strcpy(list[1].name, "Owl");
        if (heroParams)
            list[0].params = heroParams;
        if (owlParams)
            list[1].params = owlParams;
        gCharList = list;
        gCharListCount = 2;
        made = CharTable_Create(2, 878, list, nullptr) != nullptr;
        // Id 0 is Hero's place in the list. Owl has a type but no record, which is the case of a
        // character that is known but not loaded.
        hero.id = 0;
        hero.context = &level;
        if (made)
            CharTable_AddRecord(nullptr, &hero);
        gResourceLoader->current = &level;
    }
    // The current context goes back first, because the one in use is a member of this object. The
    // table is destroyed while its list still stands, and the list and count follow.
    ~HeroAndOwlTable()
    {
        gResourceLoader->current = savedCurrent;
        CharTable_Destroy();
        gCharList = savedList;
        gCharListCount = savedCount;
    }
};

TEST_F(CutscenePlayTest, TheSetBindsItsScenesActorsMarksTheirTypesAndGivesEachAState)
{
    chartypes::test::LoaderScope loader;
    HeroAndOwlTable table;
    ASSERT_TRUE(table.made);
    // Emptied, so that finding CutsceneChar_Draw there later shows that loading the set installed
    // it.
    cutSceneHooks.draw.store(nullptr);

    cu2test::Cu2 scene(12);
    // "Hero_i0" still binds to the type Hero, so the ending is not part of the type's name. Owl
    // binds to a type without a loaded record, and its state has no actor.
    scene.Actors({{"Hero_i0", CU2_ACTOR_VISIBLE}, {"Owl", 0}});
    scene.Light({0.0f, 9.0f}, {1, 0});
    files_.Write("cut\\cs\\a.cu2", scene.Text());
    Defs(Def("a", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 1);
    ASSERT_NE(set->characterTypes, nullptr);
    const auto* bits = reinterpret_cast<const uint8_t*>(set->characterTypes);
    EXPECT_TRUE(bits > reinterpret_cast<const uint8_t*>(set) && bits < cursor_) << "in the region after the header";
    EXPECT_TRUE(LevelCutscenes_UseCharacterType(set, 0));
    EXPECT_FALSE(LevelCutscenes_UseCharacterType(set, 1)) << "the owl's record is not loaded";
    LevelCutscene* c = set->objects[0];
    ASSERT_EQ(c->actorStateCount, 2);
    // States stand in the order of the scene's actors and exist for each of them, even when the
    // character is not loaded; a user has to check actor for null.
    EXPECT_EQ(c->actorStates[0].actor, &table.hero);
    EXPECT_EQ(c->actorStates[1].actor, nullptr);
    EXPECT_EQ(c->actorStates[0].requested, 255) << "no action requested yet";
    EXPECT_EQ(cutSceneHooks.draw.load(), &CutsceneChar_Draw);
    EXPECT_EQ(cutSceneHooks.actorRedirect.load(), &CutsceneActor_Redirect) << "the states came through it";

    LevelCutscenes_Destroy(set);
    // The hooks are global and would stay installed for later tests, so both are emptied by hand.
    cutSceneHooks.draw.store(nullptr);
    cutSceneHooks.actorRedirect.store(nullptr);
}

// Compares a cutscene that runs inside the game with one that takes over. The first must leave the
// panel and status display alone; the second clears them at its start and again on each update
// while it is current.
TEST_F(CutscenePlayTest, ACutsceneThatTakesOverResetsThePanelAndKeepsTheStatusDisplayAway)
{
    Defs(Def("s", "level LevelA\n") + Def("g", "level LevelA\n"));
    files_.Write("cut\\cs\\g.txt", "in_game\n");
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 2);
    const StatusDisplay saved = gStatusDisplay;
    gStatusDisplay.showTimer = 3.0f;
    gStatusDisplay.fadeLevel = 0.5f;
    GamePanel panel;
    // Both values are away from zero, so a reset of the panel can be told from a panel that never
    // showed anything.
    panel.elements[kHudElementStuds].visibility = 1.0f;
    panel.purchaserFade = 0.5f;
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[1]), 1); // in game: does not take over
    EXPECT_FLOAT_EQ(gStatusDisplay.showTimer, 3.0f);
    EXPECT_FLOAT_EQ(panel.elements[kHudElementStuds].visibility, 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(gStatusDisplay.fadeLevel, 0.5f) << "no current cutscene";
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[0]), 1);
    EXPECT_FLOAT_EQ(gStatusDisplay.showTimer, 0.0f);
    EXPECT_FLOAT_EQ(gStatusDisplay.fadeLevel, 0.0f);
    // The panel is reset for play as it takes over.
    EXPECT_FLOAT_EQ(panel.elements[kHudElementStuds].visibility, 0.0f);
    EXPECT_FLOAT_EQ(panel.purchaserFade, 0.0f);
    gStatusDisplay.showTimer = 3.0f;
    gStatusDisplay.fadeLevel = 0.5f;
    Frame();
    EXPECT_FLOAT_EQ(gStatusDisplay.showTimer, 0.0f) << "cleared again while it is current";
    EXPECT_FLOAT_EQ(gStatusDisplay.fadeLevel, 0.0f);
    gStatusDisplay = saved;
}

// Plays two cutscenes to their end. The camera starts each round shaking, and a shake of 0
// afterwards is the sign that something reset it.
TEST_F(CutscenePlayTest, TheEndOfTheCurrentCutsceneResetsTheGameCameraAndAnotherEndDoesNot)
{
    Defs(Def("s", "level LevelA\n") + Def("g", "level LevelA\n"));
    files_.Write("cut\\cs\\g.txt", "in_game\n");
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    // The game's default camera, shaking until something resets it.
    GameCamera camera{};
    GameCamera* const keptCamera = gGameCamDefault;
    gGameCamDefault = &camera;
    LevelCutscene* inGame = set->objects[1];
    LevelCutscene* main = set->objects[0];
    // The in-game cutscene comes first. It never becomes the current one, so its end must leave
    // the shake at 1; the main one's end must clear it.
    for (LevelCutscene* c : {inGame, main}) {
        camera.shakeAmplitude = 1.0f;
        ASSERT_EQ(Cutscene_Start(&world_, c), 1);
        framework_.frame.frameCount += 10; // past the start hold
        c->startStamp = -1;
        c->flags2 &= ~(kCutscene2WaitMusic | kCutscene2HeldForMusic);
        // Forty frames are more than enough for the default scene of eleven, and the loop stops as
        // soon as the instance no longer animates.
        for (int i = 0; i < 40 && (c->instance->state & kSceneAnimAnimating); ++i)
            Frame();
        Frame(); // the ended list is finished at the start of the next frame
        EXPECT_FALSE(c->instance->state & kSceneAnimAnimating);
        EXPECT_EQ(camera.shakeAmplitude, c == main ? 0.0f : 1.0f) << "the main cutscene's end resets the game camera";
    }
    gGameCamDefault = keptCamera;
}

TEST_F(CutscenePlayTest, OnlyACutsceneThatTakesOverLiftsTheFrameTimeClampForTheNextFrame)
{
    Defs(Def("s", "level LevelA\n") + Def("g", "level LevelA\n"));
    files_.Write("cut\\cs\\g.txt", "in_game\n");
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    const uint8_t saved = RySystem.skipClamp;
    RySystem.skipClamp = 0;
    // Started and updated before the other one, while skipClamp is still 0, so a 1 after the
    // second part can come from the take-over alone.
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[1]), 1);
    Frame();
    EXPECT_EQ(RySystem.skipClamp, 0) << "an in-game cutscene keeps the clamp";
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[0]), 1);
    Frame();
    EXPECT_EQ(RySystem.skipClamp, 1);
    RySystem.skipClamp = saved;
}

TEST_F(CutscenePlayTest, AStartHandsTheRendererTheScriptsBlurExposuresOrAHalfEach)
{
    files_.Write("cut\\cs\\b.txt", "camera_blur_exposure 0.25\ncharacter_blur_exposure 0.125\n");
    Defs(Def("b", "level LevelA\n") + Def("p", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 2);
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[0]), 1);
    EXPECT_FLOAT_EQ(RyGetCameraBlurExposure(), 0.25f);
    EXPECT_FLOAT_EQ(RyGetCharacterBlurExposure(), 0.125f);
    // The second start must not inherit the first one's values: a script that names no exposure
    // sets 0.5 for each.
    ASSERT_EQ(Cutscene_Start(&world_, set->objects[1]), 1);
    EXPECT_FLOAT_EQ(RyGetCameraBlurExposure(), 0.5f) << "a script without them";
    EXPECT_FLOAT_EQ(RyGetCharacterBlurExposure(), 0.5f);
}

// Follows common objects from the definitions to the cutscene's actors: the scenes load into the
// level's region, the cutscene's names resolve against them, and the release empties the list.
TEST_F(CutscenePlayTest, TheLevelsCommonObjectScenesLoadOnceAndTheirObjectsResolveTheCutscenesNames)
{
    // Scene files carry the platform's resource suffix on disc.
    files_.Write("CommonObjects\\Lamp_ruv.gsc", ry::test::OneSpecialScene("LampPost"));
    files_.Write("CommonObjects\\Crate_ruv.gsc", ry::test::OneSpecialScene("Crate"));
    cu2test::Cu2 scene(12);
    scene.Actors({{"LampPost", CU2_ACTOR_VISIBLE}, {"Nobody", CU2_ACTOR_VISIBLE}});
    files_.Write("cut\\cs\\a.cu2", scene.Text());
    // Lamp and an absent object for this level; the crate only for the other one.
    Defs(Def("a", "level LevelA\ncommonobject Lamp\ncommon_object Missing\n") +
         Def("b", "level LevelB\ncommonobject Crate\n"));
    // The common objects take their room from the world's own buffer, which the fixture leaves
    // unset, so the test supplies one.
    std::vector<uint8_t> region(1 << 16);
    world_.bufferCursor = region.data();
    world_.bufferEnd = region.data() + region.size();

    CommonObjects_LoadForLevel(&world_);
    RyGScene* const* list = CommonObjects_Scenes(&world_);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    EXPECT_EQ(list[1], nullptr) << "only the lamp: the crate is another level's, the missing one has no file";
    RyHSpecial lamp{};
    EXPECT_TRUE(RySpecialFind(list[0], &lamp, "LampPost"));
    const auto* listAt = reinterpret_cast<const uint8_t*>(list);
    EXPECT_TRUE(listAt >= region.data() && listAt < world_.bufferCursor) << "the list lives in the level's region";
    // The second load must find the existing list. An unmoved cursor shows that nothing was loaded
    // twice.
    uint8_t* const after = world_.bufferCursor;
    CommonObjects_LoadForLevel(&world_);
    EXPECT_EQ(CommonObjects_Scenes(&world_), list) << "a world keeps its list";
    EXPECT_EQ(world_.bufferCursor, after);

    // The cutscene's actors resolve against the common objects.
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    const auto* data = static_cast<CutSceneData*>(set->objects[0]->scene);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->actors[0].handle.special, lamp.special);
    // The handle has to carry the scene along with the special, as both come from the common
    // object and not from the cutscene's own file.
    EXPECT_EQ(data->actors[0].handle.scene, list[0]);
    EXPECT_EQ(data->actors[1].handle.special, nullptr) << "a name no scene has stays unresolved";
    LevelCutscenes_Destroy(set);

    // The list lives in the region, so it can be read after the release empties it.
    RyGScene* const* const kept = list;
    CommonObjects_Free(&world_);
    EXPECT_EQ(kept[0], nullptr) << "the scene is released and its place in the list emptied";
    EXPECT_EQ(world_.commonObjects, nullptr);
    CommonObjects_Free(&world_); // nothing left to release

    // A region too small for any scene leaves no list.
    std::vector<uint8_t> tiny(64);
    // A second world with 64 bytes. Running out of room must leave commonObjects null and not a
    // half-built list.
    WorldInfo small;
    small.level = world_.level;
    small.levelIndex = 0;
    small.bufferCursor = tiny.data();
    small.bufferEnd = tiny.data() + tiny.size();
    CommonObjects_LoadForLevel(&small);
    EXPECT_EQ(small.commonObjects, nullptr);
    world_.bufferCursor = world_.bufferEnd = nullptr;
}

// The framework follows the current cutscene when two conditions hold together: the instance has a
// joint output, and the output is switched on. The table runs through all four combinations, and
// one of them tracks.
TEST_F(CutscenePlayTest, TheFrameworkTracksTheCurrentCutsceneOnlyWhileItsJointsDriveTheOutput)
{
    ASSERT_NE(FrameworkGlobals_Get(), nullptr);
    auto* thing = static_cast<CutSceneThing*>(CutSceneThing_Instance());
    ASSERT_NE(thing, nullptr);
    Defs(Def("t", "level LevelA\n"));
    LevelCutscene* c = LoadSet()->objects[0];
    ASSERT_EQ(Cutscene_Start(&world_, c), 1);
    SceneObjJointOutput joints{0, nullptr};
    struct Case {
        void* output;
        uint8_t active;
        bool tracked;
    } cases[] = {{nullptr, 1, false}, {&joints, 0, false}, {&joints, 1, true}, {nullptr, 0, false}};
    for (const Case& k : cases) {
        c->instance->jointOutput = k.output;
        gCutsceneJointOutputActive = k.active;
        // A wrong value is planted before each frame, so the cases that expect null show that the
        // update clears it. Only the address is used.
        CutSceneThing_SetTracked(reinterpret_cast<SceneAnimInstance*>(&joints)); // stale from an earlier frame
        Frame();
        EXPECT_EQ(CutSceneThing_Tracked(), k.tracked ? c->instance : nullptr)
            << "output " << (k.output != nullptr) << " active " << int(k.active);
    }
    gCutsceneJointOutputActive = 0;
    // joints is a local, so the instance must not keep pointing at it.
    c->instance->jointOutput = nullptr;

    // Nothing raises the playing flag; with nothing tracked the update keeps it down.
    thing->playing = 1;
    thing->Update(nullptr, nullptr, 0);
    EXPECT_EQ(thing->playing, 0u);
    CutSceneThing_SetTracked(c->instance);
    thing->playing = 1;
    thing->Update(nullptr, nullptr, 0);
    EXPECT_EQ(thing->playing, 1u);
    CutSceneThing_SetTracked(nullptr);
}

} // namespace

// The start hook is called once whether or not the cutscene takes over, and also on the credits
// level. The restore hook belongs to Cutscene_RestoreWorld.
TEST_F(CutscenePlayTest, TheGamesHooksHearOfStartAndRestoreWithOrWithoutATakeOver)
{
    Defs(Def("s", "level LevelA\n") + Def("g", "level LevelA\n"));
    files_.Write("cut\\cs\\g.txt", "in_game\n");
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 2);
    // Static for the sake of the hooks, which are plain function pointers and cannot capture. It
    // is cleared first, since it outlives a single run of the test.
    static std::vector<std::string> heard;
    heard.clear();
    const CutsceneGameHooks savedHooks = gCutsceneGameHooks;
    LevelRecord* const savedCredits = gCreditsLevel;
    gCutsceneGameHooks.start = [](LevelCutscene* c) { heard.push_back(std::string("start ") + c->def->name); };
    gCutsceneGameHooks.restore = [](LevelCutscene* c) { heard.push_back(std::string("restore ") + c->def->name); };

    struct Case {
        const char* what;
        LevelCutscene* cutscene;
        bool credits;
        std::vector<std::string> heard;
    } cases[] = {
        {"in game: no take-over", set->objects[1], false, {"start g"}},
        {"a take-over", set->objects[0], false, {"start s"}},
        {"a take-over on the credits level", set->objects[0], true, {"start s"}},
    };
    for (const Case& c : cases) {
        heard.clear();
        gCreditsLevel = c.credits ? world_.level : nullptr;
        // Puts the cutscene back before its next start. The list is cleared again after it, so
        // calls made by the release are not taken for calls of the start.
        Cutscene_Release(c.cutscene);
        heard.clear();
        EXPECT_EQ(Cutscene_Start(&world_, c.cutscene), 1) << c.what;
        EXPECT_EQ(heard, c.heard) << c.what;
    }
    heard.clear();
    Cutscene_RestoreWorld(&world_, set->objects[0]);
    EXPECT_EQ(heard, (std::vector<std::string>{"restore s"}));

    // With both hooks null, start and restore must simply pass them by.
    gCutsceneGameHooks = CutsceneGameHooks{};
    heard.clear();
    EXPECT_EQ(Cutscene_Start(&world_, set->objects[1]), 1) << "no hooks installed";
    Cutscene_RestoreWorld(&world_, set->objects[1]);
    EXPECT_TRUE(heard.empty());
    gCutsceneGameHooks = savedHooks;
    gCreditsLevel = savedCredits;
}

// The record of what was played hangs on the area, not on the cutscene. Cutscene_StartLevelOpening
// compares areas and drops the record of the one left behind, which makes the cutscene playable
// again.
TEST_F(CutscenePlayTest, APlayOnceInAreaCutscenePlaysOncePerVisitOfItsAreaAndAgainOnTheNext)
{
    Defs(Def("visit", "level LevelA\nplay_once_in_area\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    LevelCutscene* c = set->objects[0];
    AreaRecord areas[2];
    AreaRecord& here = areas[0];
    AreaRecord& elsewhere = areas[1];
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedCount = gAreaCount;
    gAreas = areas;
    gAreaCount = 2;
    world_.area = &here;
    Cutscene_StartLevelOpening(&world_); // the visit begins
    Cutscene_Release(c);
    ASSERT_EQ(Cutscene_Start(&world_, c), 1);
    Cutscene_Release(c);
    EXPECT_EQ(Cutscene_Start(&world_, c), 0) << "seen during this visit";
    EXPECT_TRUE(Area_HasPlayedCutscene(&here, c->def));

    // From the clip list it plays all the same, and is listed once.
    ClipList list;
    CutsceneClip clip;
    list.clips = &clip;
    list.count = 1;
    list.selected = &clip;
    gClipList = &list;
    // Played from the list although already seen. It must not be added to the area a second time,
    // so the first entry has no next.
    EXPECT_EQ(Cutscene_Start(&world_, c), 1);
    gClipList = nullptr;
    Cutscene_Release(c);
    ASSERT_NE(here.playedCutscenes, nullptr);
    EXPECT_EQ(here.playedCutscenes->next, nullptr);

    // Another level of the same area keeps the visit; one of another area ends it.
    gCutscenes.queueCount = 0;
    // Without a set the calls below open nothing; what is left to see is how they treat the area's
    // visit.
    world_.cutscenes = nullptr;
    Cutscene_StartLevelOpening(&world_);
    EXPECT_TRUE(Area_HasPlayedCutscene(&here, c->def));
    world_.area = &elsewhere;
    Cutscene_StartLevelOpening(&world_);
    EXPECT_EQ(here.playedCutscenes, nullptr);
    world_.area = &here;
    Cutscene_StartLevelOpening(&world_);
    world_.cutscenes = set;
    EXPECT_EQ(Cutscene_Start(&world_, c), 1) << "the next visit";
    Cutscene_Release(c);
    world_.area = nullptr;
    // The records belong to areas on this stack, so what they list is dropped before the global
    // area table goes back.
    for (AreaRecord& a : areas)
        Area_ForgetPlayedCutscenes(&a);
    gAreas = savedAreas;
    gAreaCount = savedCount;
}

namespace {

// The set's attachment and effect records are shared by its cutscenes, so there must be enough for
// the one that needs the most, not for the sum. A start fills them for its own actors, and the end
// of the frame gives back the handles made with them.
TEST_F(CutscenePlayTest, TheSetSizesItsRecordsForTheNeediestCutsceneAndAStartFillsThemUntilTheFrameEnds)
{
    chartypes::test::LoaderScope loader;
    CharacterParams heroParams, owlParams;
    // 255 marks an unused slot, so the hero has three: 3, 7 and 1. With the owl's one, cutscene a
    // needs 4 and b needs 3, and the set makes 4 records and not 7.
    const uint8_t heroSlots[5] = {3, 255, 7, 255, 1};
    std::memcpy(heroParams.attachmentSlots, heroSlots, sizeof heroSlots);
    const int model = 0;
    heroParams.effectModel = &model;
    heroParams.effectId = 0x1234;
    owlParams.attachmentSlots[4] = 2;
    owlParams.effectId = 0x0102; // no effect model: not counted
    HeroAndOwlTable table(&heroParams, &owlParams);
    ASSERT_TRUE(table.made);
    // The records' handles are emitters of the real particle system.
    ParticleSystemScope particles;
    int32_t emitters[3];
    for (int32_t& h : emitters) {
        const ParticleEmitter* e = Particles_TakeEmitter();
        ASSERT_NE(e, nullptr);
        h = e->effectHandle;
    }
    const auto inUse = [](int32_t h) { return Particles_EmitterAt(h)->inUse != 0; };

    cu2test::Cu2 a(12), b(12), none(12);
    a.Actors({{"Owl", 0}, {"Hero", 0}});
    b.Actors({{"Hero_i1", 0}});
    none.Actors({{"Nobody", 0}});
    for (cu2test::Cu2* s : {&a, &b, &none})
        s->Light({0.0f, 9.0f}, {1, 0});
    files_.Write("cut\\cs\\a.cu2", a.Text());
    files_.Write("cut\\cs\\b.cu2", b.Text());
    files_.Write("cut\\cs\\c.cu2", none.Text());
    // The neediest cutscene stands second, so neither the first nor the last one seen decides the
    // size.
    Defs(Def("b", "level LevelA\n") + Def("a", "level LevelA\n") + Def("c", "level LevelA\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 3);
    EXPECT_EQ(set->attachmentMax, 4u) << "the hero's three slots and the owl's one, in one cutscene";
    EXPECT_EQ(set->effectMax, 1u) << "only a type with an effect model counts";
    ASSERT_NE(set->attachments, nullptr);
    ASSERT_NE(set->effects, nullptr);
    const auto* at = reinterpret_cast<const uint8_t*>(set->attachments);
    EXPECT_TRUE(at > reinterpret_cast<const uint8_t*>(set->objects) && at < cursor_) << "in the region after the set";

    LevelCutscene* ca = LevelCutscenes_FindByName(set, "a");
    ASSERT_NE(ca, nullptr);
    ASSERT_EQ(Cutscene_Start(&world_, ca), 1);
    // The owl has no record loaded: its state names no character.
    const uint8_t wantSlots[4] = {3, 7, 1, 255};
    // Hero is actor 1 of this scene and fills three records, with the empty slots skipped. Owl
    // counted for the size but has no loaded record, so the fourth stays unused with slot 255 and
    // actor -1.
    const int16_t wantActors[4] = {1, 1, 1, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(set->attachments[i].slot, wantSlots[i]) << i;
        EXPECT_EQ(set->attachments[i].actor, wantActors[i]) << i;
    }
    const CutsceneEffectRecord& e = set->effects[0];
    // The effect id 0x1234 is stored in two bytes, the low one first: 0x34 and then 0x12.
    EXPECT_EQ(e.id[0], 0x34);
    EXPECT_EQ(e.id[1], 0x12);
    EXPECT_EQ(e.model, &model);
    EXPECT_TRUE(e.flags & kCutsceneEffectInUse);

    // What the records were made with goes at the end of the frame.
    set->attachments[0].handle = emitters[0];
    set->effects[0].handles[1] = emitters[1];
    Cutscene_FinishEnded(&world_);
    EXPECT_FALSE(inUse(emitters[0]));
    EXPECT_FALSE(inUse(emitters[1]));
    EXPECT_TRUE(inUse(emitters[2]));
    EXPECT_EQ(set->attachments[0].handle, -1);
    EXPECT_EQ(set->effects[0].handles[1], -1);
    EXPECT_FALSE(set->effects[0].flags & kCutsceneEffectInUse);
    EXPECT_EQ(set->attachments[0].slot, 3) << "the slots stay for the playing cutscene";

    // Released cutscenes give theirs back too.
    set->attachments[2].handle = emitters[2];
    // Cutscene_Release takes no world as an argument, so the current world is set for the call and
    // cleared again after it.
    gCurrentWorld = &world_;
    Cutscene_Release(ca);
    gCurrentWorld = nullptr;
    EXPECT_FALSE(inUse(emitters[2]));

    LevelCutscenes_Destroy(set);
}

} // namespace

#include "game/app/LevelFlow.h"
#include "game/app/GameRules.h"

namespace {

// Two separate switches: the demo flag refuses an intro marked play_once, and cutscenesOff keeps
// the level opening from starting anything while still clearing what was queued and requested.
TEST_F(CutscenePlayTest, TheDemoLevelsSkipIntrosMeantOnceAndCutscenesSwitchedOffOpenNoLevel)
{
    Defs(Def("plain", "level LevelA\nlevel_intro\n") + Def("once", "level LevelA\nlevel_intro\nplay_once\n"));
    LevelCutsceneSet* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 2);
    LevelCutscene* plain = LevelCutscenes_FindByName(set, "plain");
    LevelCutscene* once = LevelCutscenes_FindByName(set, "once");
    ClipList list;
    CutsceneClip clip;
    list.clips = &clip;
    list.count = 1;
    // With a clip selected, play_once alone would not refuse a start, so the 0 below comes from
    // the demo flag.
    list.selected = &clip; // replays may show what was seen once
    gClipList = &list;
    const uint8_t savedDemo = gLevelFlow.demoFlag;
    gLevelFlow.demoFlag = 1;
    EXPECT_EQ(Cutscene_Start(&world_, once), 0);
    EXPECT_EQ(Cutscene_Start(&world_, plain), 1) << "an intro not meant once plays in the demo";
    gLevelFlow.demoFlag = 0;
    EXPECT_EQ(Cutscene_Start(&world_, once), 1);
    gLevelFlow.demoFlag = savedDemo;
    gClipList = nullptr;

    // Both instances are stopped before the state is reset, so that an animating instance later on
    // means a new start.
    SceneAnim_Stop(plain->instance);
    SceneAnim_Stop(once->instance);
    Cutscenes_ResetState();
    const uint8_t savedOff = gGameConfig.cutscenesOff;
    gGameConfig.cutscenesOff = 1;
    // Something is queued and something requested, so the check shows that the switched-off
    // opening drops both and does not leave them for later.
    ASSERT_EQ(Cutscene_Queue(once, set, nullptr), once);
    gCutscenes.requested = plain->def;
    Cutscene_StartLevelOpening(&world_);
    EXPECT_EQ(gCutscenes.current, nullptr);
    EXPECT_EQ(gCutscenes.queueCount, 0);
    EXPECT_EQ(gCutscenes.requested, nullptr);
    EXPECT_FALSE(plain->instance->state & kSceneAnimAnimating);
    gGameConfig.cutscenesOff = 0;
    Cutscene_StartLevelOpening(&world_);
    EXPECT_EQ(gCutscenes.current, plain) << "switched on again, the level's intro opens it";
    gGameConfig.cutscenesOff = savedOff;
}

} // namespace
