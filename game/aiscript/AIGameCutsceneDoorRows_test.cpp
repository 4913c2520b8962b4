// Script rows on the level's cut scenes, with a real cut-scene gizmo owning
// some of them.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/cutscenes/CutsceneGizmoHooks.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs one script row with the given words, with null for the two pointer arguments. The last
// argument is the first-call flag: it defaults to 1, and the tests pass 0 to stand for a later
// call.
int32_t Row(const char* row, std::vector<std::string> words, int32_t first = 1)
{
    return AIGameTest_RunRow(row, std::move(words), nullptr, nullptr, first);
}

// Registers the cut-scene gizmo type alone; the null pair ends the table.
constexpr GizmoTypeTableRow kCutTypes[] = {{GizCutscene_Register, nullptr}, {nullptr, nullptr}};

// Three named scenes, all animating at the start, in a level set that the world points to. The
// four globals the tests disturb are kept before the base fixture starts and put back after it has
// torn down, so nothing leaks into other tests.
class AIGameCutsceneRows : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kCutTypes; }
    void SetUp() override
    {
        keptType_ = gGizmoCutsceneType;
        keptServices_ = gCutsceneServices;
        keptState_ = gCutscenes;
        keptWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        gCutscenes = CutsceneState{};
        for (int i = 0; i < 3; ++i) {
            names_[i] = "Scene" + std::to_string(i);
            // The def points into the string's own storage, so names_ must not change while the
            // defs are in use.
            defs_[i].name = names_[i].data();
            anims_[i].state = kSceneAnimAnimating;
            scenes_[i].def = &defs_[i];
            scenes_[i].instance = &anims_[i];
            objects_[i] = &scenes_[i];
        }
        set_.objects = objects_;
        set_.count = 3;
        world.cutscenes = &set_;
        gCurrentWorld = &world;
    }
    void TearDown() override
    {
        // The set is a member of this fixture, so the world lets go of it before the base class
        // tears down.
        world.cutscenes = nullptr;
        GizmoFixture::TearDown();
        gCurrentWorld = keptWorld_;
        gCutscenes = keptState_;
        gCutsceneServices = keptServices_;
        gGizmoCutsceneType = keptType_;
    }
    bool Playing(int i) const { return anims_[i].state & kSceneAnimAnimating; }

    std::string names_[3];
    CutsceneDef defs_[3];
    SceneAnimInstance anims_[3]{};
    LevelCutscene scenes_[3];
    LevelCutscene* objects_[3] = {};
    LevelCutsceneSet set_;
    int32_t keptType_ = -1;
    CutsceneServices keptServices_{};
    CutsceneState keptState_{};
    WorldInfo* keptWorld_ = nullptr;
};

// With the scenes idle, a row naming Scene0 and then Scene2 queues one entry, Scene2. The queue
// must still hold one entry after the three calls that should add nothing.
TEST_F(AIGameCutsceneRows, PlayQueuesTheLastNameAndOnlyOnTheFirstCall)
{
    for (SceneAnimInstance& a : anims_)
        a.state = 0;
    anims_[1].state = kSceneAnimAnimating;
    Row("PlayCutScene", {"name=Scene1"});
    EXPECT_EQ(gCutscenes.queueCount, 0) << "already playing";
    EXPECT_EQ(Row("PlayCutScene", {"name=Scene0", "name=Scene2"}), 1);
    ASSERT_EQ(gCutscenes.queueCount, 1);
    EXPECT_EQ(gCutscenes.queue[0], &scenes_[2]) << "the last name counts";
    Row("PlayCutScene", {"name=Scene0"}, 0);
    Row("PlayCutScene", {"name=Credits"});
    Row("PlayCutScene", {});
    EXPECT_EQ(gCutscenes.queueCount, 1) << "a later call, an unknown name, no words";
}

// Scene 1 is the one the gizmo's clip list holds, scene 0 is the current one and scene 2 is
// stopped by name.
TEST_F(AIGameCutsceneRows, StopAllSparesWhatACutsceneGizmoOwns)
{
    ASSERT_GE(gGizmoCutsceneType, 0);
    auto* clip = static_cast<GizmoCutscene*>(
        GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, gGizmoCutsceneType), &world, nullptr, 0, 0));
    ASSERT_NE(clip, nullptr);
    clip->clips.push_back(&defs_[1]);
    gCutscenes.current = &scenes_[0];

    // The trailing 0 makes this a later call, which shows that stopping doesn't wait for a first
    // call as playing does.
    Row("StopCutScene", {"name=Scene2"}, 0);
    EXPECT_FALSE(Playing(2)) << "stopped on any call";
    EXPECT_TRUE(Playing(0));
    Row("StopAllCutScenes", {}, 0);
    EXPECT_FALSE(Playing(0));
    EXPECT_EQ(gCutscenes.current, nullptr);
    EXPECT_TRUE(Playing(1)) << "the gizmo's own cut scene plays on";
}

} // namespace
