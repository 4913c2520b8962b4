// The arena loaded by the game's own level load job from the set as the
// writer leaves it: its scene, its physics and the level's AI scripts.

#include "sample/SampleArena.h"
#include "tools/fuzz/FuzzSampleSet.h"
#include "tools/testmain/FreshProcess.h"

#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleArenaLoad, TheLevelLoadJobLoadsTheArenaWithItsSceneAndTheProwlersScript)
{
    // The load's permanent set-up is made once a process and kept.
    ry::test::ExpectInFreshProcess([] {
        ASSERT_GE(FuzzSampleSet_Level(), 0);
        int32_t arena = -1;
        for (int32_t i = 0; i < gLevelCount; ++i)
            if (RyStrICmp(gLevels[i].name, "arena") == 0)
                arena = i;
        ASSERT_GE(arena, 0) << "the arena is in the level list";
        gRequestedLevel = arena;
        Level_LoadJob();
        WorldInfo* world = gLoadingWorld;
        ASSERT_NE(world, nullptr);
        EXPECT_TRUE(world->loaded);
        EXPECT_NE(world->levelScene, nullptr);
        ASSERT_NE(world->physicsScene, nullptr);
        // The physics file's floor, wall and step, in the level's physics scene.
        auto* kine = world->container ? dynamic_cast<KineManager*>(LevelContainer_GetManager(world->container, kManagerKine))
                                      : nullptr;
        ASSERT_NE(kine, nullptr);
        int bodies = 0;
        for (EntityObject* o = kine->rigids.first; o; o = o->nextEntity)
            bodies += o->body && o->body->scene == world->physicsScene;
        EXPECT_EQ(bodies, 3);
        ASSERT_NE(world->aiData, nullptr) << "a level that plays with AI";
        const AIScript* script = world->aiData->scripts.first;
        ASSERT_NE(script, nullptr);
        EXPECT_STREQ(script->name, "prowler");
        WorldInfo_UnloadAll(1);
        gRequestedLevel = -1;
        for (int32_t i = 0; i < gAreaCount; ++i)
            AreaProgress_Free(&gAreas[i]);
    });
}

} // namespace
