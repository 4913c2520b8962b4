// A level's opening cutscene played frame by frame on the real emulated
// device (Mesa): the definitions file read by the permanent load, its ".cu2"
// scene and script loaded into the level's set, the music hold, the cue, the
// subtitle, the fade in drawn with the game's overlay material through the
// 2-D primitives and read back from each presented frame, the skip through
// the prompt and the next level with its arrival door; and a level's
// cutscene played through the frame's own cutscene steps, its actor drawn by
// the level editor's scene pass, to its natural end back in play.
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "game/cutscenes/CutsceneMusic_test.h"
#include "game/cutscenes/CutsceneCueSamples_test.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/cutscenes/CutsceneSteps.h"
#include "game/cutscenes/CutsceneTable.h"
#include "gameapi/charsys/CharSysFrameTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/basics/PermBuffer.h"
#include "game/transitions/FrameFx.h"
#include "game/sound/GameSfx.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "gameapi/cutscene/CutSceneImage_test.h"
#include "gameapi/cutscene/CutsceneRenderPass.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Outside {
    uint32_t pressed = 0;
};
Outside* O = nullptr;

class CutsceneOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        O = &out_;
        levelText_ = "level_start\ndir d\nfile LevelA\nlevel_end\n"
                     "level_start\ndir d\nfile LevelB\nlevel_end\n";
        RyParser* p = RyParOpenMem("levels.txt", levelText_.data(), static_cast<uint32_t>(levelText_.size()));
        uint8_t* cursor = levelArena_.data();
        gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
        RyParCloseFile(p);
        world_.level = &gLevels[0];
        world_.levelIndex = 0;
        gCurrentLevelIndex = -1;
        gLevelSelectionOverride = 0;

        // The scene loader, the fade's drawing, the music player over the
        // sound system and the playback clock are the game's own; the pads
        // stand outside.
        // The game's frame: a thirtieth of a second, counted from one.
        gGameFramework = &framework_;
        framework_.frame.frameTime = 1.0f / 30.0f;
        framework_.frame.frameCount = 1;
        CutsceneServices& s = gCutsceneServices;
        s = CutsceneServices_Defaults();
        s.padsPressed = [] {
            const uint32_t p = O->pressed;
            O->pressed = 0;
            return p;
        };
        // The sound system streams the theme for the framework's music player.
        cues_ = std::make_unique<game::test::CueSamples>(
            std::vector<std::pair<std::string, std::string>>{CutsceneThemeMusic::ThemeStream()});
        ASSERT_TRUE(cues_->ok());
        music_ = std::make_unique<CutsceneThemeMusic>(true);
        // The string bank knows the subtitle's text.
        files_.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\nhello All \"\" Hello\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    }
    void TearDown() override
    {
        Cutscenes_ResetState();
        SceneAnim_ClearAll();
        CutsceneTable_Clear();
        gCutsceneServices = CutsceneServices_Defaults();
        music_.reset();
        cues_.reset();
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        gCurrentWorld = savedWorld_;
        gLevelSelection = LevelSelectionState{};
        gCurrentLevelIndex = -1;
        gLevelSelectionOverride = 0;
        LevelsTest_ClearCatalogues();
        FrameFx_Materials() = savedMaterials_;
        rig_.Stop();
        O = nullptr;
        DeviceCreateTest::TearDown();
    }
    // One frame as the world update runs it, then its picture: the
    // cutscene's fade over the white background, and the darkest and
    // brightest channel read back.
    struct Range {
        uint32_t least = 255, most = 0;
    };
    Range Frame(LevelCutscene* c)
    {
        Cutscene_FinishEnded(&world_);
        Cutscene_StartQueued(&world_);
        Cutscene_Update(&world_, 0);
        ++framework_.frame.frameCount;
        Range r;
        const bool framed = rig_.Frame(
            [&] {
                RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
                Ry2DCameraSet();
                if (gCutscenes.current == c)
                    Cutscene_DrawScreenFade(c);
                Cutscene_DrawSubtitles();
            },
            true);
        EXPECT_TRUE(framed);
        for (uint32_t px : ry::test::g_presented)
            for (uint32_t channel : {(px >> 16) & 0xFFu, (px >> 8) & 0xFFu, px & 0xFFu}) {
                r.least = std::min(r.least, channel);
                r.most = std::max(r.most, channel);
            }
        return r;
    }

    // The permanent load of the definitions file, into the test's buffer.
    void LoadDefinitions()
    {
        uint8_t* const savedCursor = *PermBuffer_Cursor();
        uint8_t* const savedEnd = *PermBuffer_End();
        *PermBuffer_Cursor() = perm_.data();
        *PermBuffer_End() = perm_.data() + perm_.size();
        CutsceneThemeMusic music;
        CutScenes_ConfigureList();
        *PermBuffer_Cursor() = savedCursor;
        *PermBuffer_End() = savedEnd;
    }

    DeviceFrame rig_;
    std::vector<uint8_t> perm_ = std::vector<uint8_t>(1 << 16);
    WorldInfo* savedWorld_ = gCurrentWorld;
    ry::test::FileLayerRoot files_;
    Outside out_;
    ry::test::FrameworkGlobalsKept keptFramework_;
    GameFramework framework_;
    WorldInfo world_;
    std::unique_ptr<game::test::CueSamples> cues_;
    std::unique_ptr<CutsceneThemeMusic> music_;
    std::string levelText_;
    std::vector<uint8_t> levelArena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 3 + 16);
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(1 << 18);
    FrameFxMaterials savedMaterials_ = FrameFx_Materials();
};

TEST_F(CutsceneOnTheDevice, TheLevelOpeningFadesInOnTheFramebufferIsSkippedAndLeadsToTheNextLevel)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kWhite));
    FrameFx_Materials() = FrameFxMaterials{};
    FrameFx_CreateOverlayMaterials(); // the permanent load's overlay materials, the fade among them
    ASSERT_NE(FrameFx_Materials().fade, nullptr);

    files_.Write("cut\\cutscenes.txt", "cutscene_start\ndir intro\nfile opening\nlevel LevelA\nlevel_intro\n"
                                       "sfx theme\nnext_playlevel LevelB arrival_door north_gate\ncutscene_end\n");
    // Six frames of fade in at 30 frames a second; the scene keys 300 frames.
    files_.Write("cut\\intro\\opening.txt", "play_sfx s12 frame 4\nfade_in_at_start 0.2\n"
                                            "subtitle text hello start_time 0 end_time 50\n");
    cu2test::Cu2 scene(12);
    scene.Actors({{"Hero", CU2_ACTOR_VISIBLE}});
    scene.Light({0.0f, 299.0f}, {1, 0});
    files_.Write("cut\\intro\\opening.cu2", scene.Text());
    LoadDefinitions();
    ASSERT_EQ(gCutsceneDefCount, 1);

    uint8_t* cursor = arena_.data();
    world_.cutscenes = LevelCutscenes_Load(&cursor, arena_.data() + arena_.size(), 0, &world_);
    ASSERT_NE(world_.cutscenes, nullptr);
    ASSERT_EQ(world_.cutscenes->count, 1);
    LevelCutscene* c = world_.cutscenes->objects[0];
    ASSERT_NE(c->instance, nullptr);
    EXPECT_FLOAT_EQ(c->instance->frames, 300.0f);

    Cutscene_StartLevelOpening(&world_);
    ASSERT_EQ(gCutscenes.current, c);
    gCutscenes.allowCutSkip = 1;
    gCutscenes.skipText = "Skip";

    // Held at frame 1 until the music is ready: the fade covers the frame.
    for (int i = 0; i < 3; ++i) {
        const Range r = Frame(c);
        EXPECT_EQ(r.most, 0u) << "frame " << i << " is covered";
    }
    EXPECT_FLOAT_EQ(c->instance->time, 1.0f);
    // After the start hold the music starts; the frame stays covered until it plays.
    for (int i = 0; i < 10 && !music_->ThemeChannel(); ++i)
        EXPECT_EQ(Frame(c).most, 0u);
    ASSERT_NE(music_->ThemeChannel(), nullptr);
    EXPECT_FLOAT_EQ(c->instance->time, 1.0f);
    ASSERT_TRUE(music_->WaitUntilReady());

    // Frame by frame the picture brightens evenly until the fade is over.
    uint32_t previous = 0;
    bool partly = false;
    for (int i = 0; i < 9; ++i) {
        const Range r = Frame(c);
        EXPECT_EQ(r.least, r.most) << "an even fade at frame " << c->instance->time;
        EXPECT_GE(r.most, previous);
        partly = partly || (r.most > 0u && r.most < 255u);
        previous = r.most;
    }
    EXPECT_TRUE(partly) << "a half-faded frame was seen";
    EXPECT_EQ(previous, 255u) << "past the fade the white shows";
    EXPECT_GT(c->instance->time, 7.0f);
    EXPECT_EQ(cues_->Played(), std::vector<uint16_t>{12}) << "the cue at frame 4 fired once";
    {
        // The subtitle the frames draw, read back from the text printer.
        game::test::PrintedText printed;
        Cutscene_DrawSubtitles();
        EXPECT_EQ(printed.Texts(), (std::vector<std::string>{"Hello"}));
    }

    // A request press shows the prompt; a confirm in its middle skips.
    out_.pressed = 0x800;
    Frame(c);
    EXPECT_FLOAT_EQ(c->skipPromptTime, 2.6f);
    for (int i = 0; i < 12; ++i)
        Frame(c);
    out_.pressed = 0x10;
    Frame(c);
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "north_gate");
    EXPECT_EQ(cues_->Played().size(), 1u);
    Frame(c);
    EXPECT_EQ(gCutscenes.current, nullptr);
    LevelCutscenes_Destroy(world_.cutscenes);
    world_.cutscenes = nullptr;
    CutsceneTable_Clear(); // the table lives in this test's buffer
}

struct ActorDraw {
    float x;
    int32_t playing;
};

TEST_F(CutsceneOnTheDevice, ALevelsCutscenePlaysThroughTheFrameStepsDrawsItsActorAndEndsBackInPlay)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kWhite));
    files_.Write("cut\\cutscenes.txt", "cutscene_start\ndir intro\nfile arrival\nlevel LevelA\nlevel_intro\n"
                                       "sfx theme\ncutscene_end\n");
    files_.Write("cut\\intro\\arrival.txt", "play_sfx s5 frame 3\n");
    cu2test::Cu2 scene(12);
    scene.Actors({{"Hero", CU2_ACTOR_VISIBLE}});
    scene.Light({0.0f, 20.0f}, {1, 0}); // 21 frames
    files_.Write("cut\\intro\\arrival.cu2", scene.Text());
    LoadDefinitions();
    ASSERT_EQ(gCutsceneDefCount, 1);

    uint8_t* cursor = arena_.data();
    world_.cutscenes = LevelCutscenes_Load(&cursor, arena_.data() + arena_.size(), 0, &world_);
    ASSERT_NE(world_.cutscenes, nullptr);
    LevelCutscene* c = world_.cutscenes->objects[0];
    ASSERT_NE(c->instance, nullptr);
    const int32_t slot = c->instance->sceneSlot;
    ASSERT_GE(slot, 0) << "the cutscene's animation has its scene slot";
    EXPECT_STREQ(gLevelEditor.slots[slot].name, "arrivalCUT");
    EXPECT_EQ(gLevelEditor.slots[slot].animation, c->instance);

    // The actor is played by a loaded record (a puppet) of a character model
    // drawn through the engine: each draw leaves its matrix and item in the
    // model's material list, read in the frame before the device renders it.
    struct RenderBack {
        const CharSysRenderServices* kept = CharSys_SetRenderServices(CharSysEngine_RenderServices());
        ~RenderBack() { CharSys_SetRenderServices(kept); }
    } renderBack;
    charsys::test::HalfTargetMesh half; // its mesh only names the item: nothing of it reaches the device
    half.material = RyMtlCreate(1, 0, 1, 0);
    ASSERT_NE(half.material, nullptr);
    RyMtlUpdate(half.material);
    auto model = std::make_unique<charsys::test::OneJointCharacter>(half);
    ASSERT_TRUE(model->ok);
    model->world.definition.defaultLayers = 0x3; // its part shown
    CharRecord hero;
    hero.definition = &model->world.definition;
    ASSERT_EQ(c->actorStateCount, 1);
    c->actorStates[0].actor = &hero;
    c->instance->base->actors[0].character = &hero;
    // The x of each draw of the model's item in the material's list so far.
    auto drawnAt = [&] {
        std::vector<float> out;
        const std::vector<RyDListCmd> cmds = ry::test::Commands(half.material->dlistRecord->dyn_list);
        for (size_t i = 1; i < cmds.size(); ++i)
            if (cmds[i].opcode == RY_DL_GEOMETRY && cmds[i - 1].opcode == RY_DL_MATRIX &&
                cmds[i].operand == RyDListOperand(&half.mesh))
                out.push_back(RyDListOperandPtr<const float>(cmds[i - 1].operand)[3]); // stored transposed
        return out;
    };
    std::vector<ActorDraw> draws;

    gCurrentWorld = &world_;
    gCutscenes.allowCutSkip = 1;
    gCutscenes.skipText = "Skip";
    // The game's arrival sound plays the last cue sample.
    const int16_t keptArrival = gGameSfx.samples[66];
    gGameSfx.samples[66] = 15;
    Cutscene_StartLevelOpening(&world_);
    ASSERT_EQ(gCutscenes.current, c);
    // One play frame: the frame's cutscene steps, then the level editor's
    // scene pass on the device.
    auto play = [&] {
        Cutscene_Step();
        Cutscene_FrameStart();
        Cutscene_Update();
        ++framework_.frame.frameCount;
        const int32_t pass[] = {kRenderPassScene};
        ThingRenderData data;
        EXPECT_TRUE(rig_.Frame(
            [&] {
                const size_t before = drawnAt().size();
                gLevelEditor.Render(&data, pass, 0);
                const std::vector<float> at = drawnAt();
                for (size_t i = before; i < at.size(); ++i)
                    draws.push_back({at[i], gCutscenePlaying});
            },
            true));
    };

    // Held for the music: the actor is drawn at its place while time stays at 1.
    for (int i = 0; i < 3; ++i)
        play();
    EXPECT_FLOAT_EQ(c->instance->time, 1.0f);
    ASSERT_EQ(draws.size(), 3u) << "the scene pass reaches the actor every frame";
    EXPECT_FLOAT_EQ(draws[0].x, 1.0f) << "the first actor's initial x";
    EXPECT_EQ(draws[2].playing, 1) << "while it plays the frame's no-cutscene steps rest";
    for (int i = 0; i < 10 && !music_->ThemeChannel(); ++i)
        play();
    ASSERT_NE(music_->ThemeChannel(), nullptr) << "the music starts after the start hold";
    EXPECT_FLOAT_EQ(c->instance->time, 1.0f);
    ASSERT_TRUE(music_->WaitUntilReady());
    for (int i = 0; i < 10 && c->instance->time == 1.0f; ++i)
        play();
    EXPECT_GT(c->instance->time, 1.0f) << "released by its music after the start hold";

    // A request press shows the prompt; without a confirm it runs out.
    out_.pressed = 0x800;
    play();
    EXPECT_FLOAT_EQ(c->skipPromptTime, 2.6f);
    int frames = 0;
    while (gCutscenes.current == c && frames++ < 60)
        play();
    EXPECT_LT(frames, 40) << "21 frames at 30 a second, one per update";
    EXPECT_EQ(cues_->Played(), (std::vector<uint16_t>{5, 15})) << "the cue fired once, the arrival sound at the end";
    gGameSfx.samples[66] = keptArrival;
    EXPECT_EQ(gCurrentLevelIndex, -1) << "no next level: the level plays on";

    const size_t drawn = draws.size();
    play();
    play();
    EXPECT_EQ(gCutscenePlaying, 0) << "back in play";
    EXPECT_FALSE(Cutscene_IsActive(nullptr));
    EXPECT_EQ(draws.size(), drawn) << "a finished cutscene draws no actor";

    LevelCutscenes_Destroy(world_.cutscenes);
    world_.cutscenes = nullptr;
    EXPECT_EQ(gLevelEditor.slots[slot].animation, nullptr) << "its slot is let go";
    CutsceneTable_Clear();
}

} // namespace
