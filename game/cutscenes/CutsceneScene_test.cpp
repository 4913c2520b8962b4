// A level cutscene's frame count, the level start's reset of the cutscene
// state around a cutscene the level's opening started, and the scene slots of
// a cutscene's animations.
#include "game/cutscenes/CutsceneLevelStart.h"
#include "game/cutscenes/CutscenePlay.h"
#include "gameapi/cutscene/CutSceneWriter.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/LitContainer_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CutSceneData* Load(const CutSceneFileDesc& desc, std::vector<uint8_t>* image)
{
    const std::string bytes = CutScene_WriteFile(desc);
    image->assign(bytes.begin(), bytes.end());
    return CutScene_FromImage(image->data(), uint32_t(image->size()), nullptr, nullptr, 1);
}

} // namespace

// The scene file has no frame count: the last key of any of its tracks (light
// curves, actors, cameras) is the last playable frame.
TEST(CutsceneScene, TheFrameCountReachesPastTheLastKeyOfEveryKindOfTrack)
{
    struct Case {
        const char* what;
        float light, actor, camera, frames;
    };
    const Case cases[] = {
        {"nothing keyed", 0, 0, 0, 1},
        {"a light curve", 40, 0, 0, 41},
        {"an actor's track", 10, 90, 0, 91},
        {"a camera's track", 10, 20, 181, 182},
    };
    for (const Case& c : cases) {
        CutSceneFileDesc d;
        if (c.light > 0)
            d.lights.push_back({{1.0f, c.light}, {0, 255}});
        if (c.actor > 0)
            d.actors.push_back({"walker", 0x1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                {CutSceneActorKey{}, CutSceneActorKey{c.actor}}});
        if (c.camera > 0)
            d.cameras.push_back({"cam", {CutSceneCameraKey{}, CutSceneCameraKey{c.camera}}});
        std::vector<uint8_t> image;
        CutSceneData* data = Load(d, &image);
        ASSERT_NE(data, nullptr) << c.what;
        EXPECT_FLOAT_EQ(CutsceneScene_FrameCount(data), c.frames) << c.what;
        CutScene_ReleaseData(data);
    }
}

// The level start's reset runs after the level's opening started its cutscene:
// that cutscene keeps its camera; a cutscene of the last play that no longer
// plays goes.
TEST(CutsceneLevelStart, TheResetKeepsTheCameraOfACutsceneThatPlaysAndClearsOneThatDoesNot)
{
    SceneAnimInstance instance{};
    LevelCutscene cutscene;
    cutscene.instance = &instance;
    for (const bool playing : {true, false}) {
        Cutscenes_ResetState();
        instance.state = playing ? kSceneAnimAnimating : 0u;
        gCutscenes.current = &cutscene;
        gCutscenes.currentCamera = &instance;
        gCutscenes.cameraPosition[0] = 4.0f;
        gCutscenes.cameraPositionValid = 1;
        gCutscenes.playingCount = 1;
        gCutscenes.barsLevel = 1.0f;
        gCutscenes.skipText = "Skip";
        CutsceneEventBits = 0x4;
        Cutscenes_LevelReset();
        EXPECT_EQ(gCutscenes.current, playing ? &cutscene : nullptr) << playing;
        EXPECT_EQ(gCutscenes.currentCamera, playing ? &instance : nullptr) << playing;
        EXPECT_EQ(gCutscenes.cameraPositionValid, playing ? 1 : 0) << playing;
        EXPECT_FLOAT_EQ(gCutscenes.cameraPosition[0], playing ? 4.0f : 0.0f) << playing;
        EXPECT_EQ(gCutscenes.playingCount, playing ? 1u : 0u) << playing;
        EXPECT_FLOAT_EQ(gCutscenes.barsLevel, playing ? 1.0f : 0.0f) << playing;
        EXPECT_STREQ(gCutscenes.skipText, "Skip") << "the start-up's prompt stays";
        EXPECT_EQ(CutsceneEventBits, playing ? 0x4u : 0u) << playing;
    }
    Cutscenes_ResetState();
}

namespace {

class CutsceneSceneSlots : public FrameworkTest {};

} // namespace

// The same cutscene loaded by two levels at once (a level loaded again while
// the last visit's world stays): each animation has a slot of its own. The
// first goes with its world, another level's lighting takes the freed slot,
// and the second going leaves that level's lights alone.
TEST_F(CutsceneSceneSlots, TwoLoadsOfOneCutsceneKeepTheirOwnSlotsAndTheLevelAfterKeepsItsLights)
{
    SceneAnimInstance first{}, second{};
    SceneAnim_Create(&first, 10.0f, 30.0f);
    SceneAnim_Create(&second, 10.0f, 30.0f);
    const int32_t a = CutsceneScene_AddToSceneTable(&first, "cut\\yard\\intro.cu2");
    const int32_t b = CutsceneScene_AddToSceneTable(&second, "cut\\yard\\intro.cu2");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_NE(a, b);
    EXPECT_STREQ(gLevelEditor.slots[a].name, "introCUT");
    EXPECT_STREQ(gLevelEditor.slots[b].name, "introCUT1");

    SceneAnim_Destroy(&first);
    EXPECT_EQ(gLevelEditor.slots[a].state, kSceneSlotFree);
    ry::test::LitContainer arena("arena");
    arena.Light("arena_lighting");
    ASSERT_EQ(arena.slot, a) << "the freed slot is the first free one";
    ASSERT_TRUE(arena.Lit());

    SceneAnim_Destroy(&second);
    EXPECT_EQ(gLevelEditor.slots[b].state, kSceneSlotFree);
    EXPECT_TRUE(arena.Lit()) << "the arena's light block stands";
}

// An animation whose slot was removed and taken by another level's scene
// does not remove that scene when it goes.
TEST_F(CutsceneSceneSlots, AnAnimationLeavesASlotItNoLongerHolds)
{
    SceneAnimInstance intro{};
    SceneAnim_Create(&intro, 10.0f, 30.0f);
    const int32_t slot = CutsceneScene_AddToSceneTable(&intro, "cut\\yard\\intro.cu2");
    ASSERT_GE(slot, 0);
    SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
    ry::test::LitContainer cellar("cellar");
    cellar.Light("cellar_lighting");
    ASSERT_EQ(cellar.slot, slot);
    ASSERT_TRUE(cellar.Lit());
    SceneAnim_Destroy(&intro);
    EXPECT_TRUE(cellar.Lit());
    EXPECT_EQ(intro.sceneSlot, -1);
}
