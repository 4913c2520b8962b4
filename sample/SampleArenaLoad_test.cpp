// The arena loaded by the game's own level load job from the set as the
// writer leaves it: its scene, its physics and the level's AI scripts.

#include "sample/SampleArena.h"
#include "sample/SampleArenaCaster.h"
#include "tools/fuzz/FuzzSampleSet.h"
#include "tools/testmain/FreshProcess.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/scene/WanderSpline.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// The arena's editor data read by the level load with the classes the game's
// start-up defines: the navigation graph's cells, edges and links, the
// prowler's spawner and its patrol path land in the level's AI manager.
TEST(SampleArenaLoad, TheLevelLoadReadsTheArenasGraphSpawnerAndPatrolPath)
{
    ry::test::ExpectInFreshProcess([] {
        ASSERT_GE(FuzzSampleSet_Level(), 0);
        FuzzSampleSet_DefineEditorClasses();
        const int32_t arena = FuzzSampleSet_LevelNamed("arena");
        ASSERT_GE(arena, 0);
        // The game's type table is the permanent load's, which this process
        // has not run: the look-up the reader asks is answered here.
        static std::vector<std::string> asked;
        gAICreatureNameHooks.nameToCharacter = [](const char* name) {
            asked.push_back(name);
            return int32_t(std::strcmp(name, sample::kArenaCasterType) == 0 ? 8 : 7);
        };
        gRequestedLevel = arena;
        Level_LoadJob();
        WorldInfo* world = gLoadingWorld;
        ASSERT_NE(world, nullptr);
        ASSERT_TRUE(world->loaded);
        ASSERT_NE(world->container, nullptr);
        AIManager* ai = world->container->aiManager;
        ASSERT_NE(ai, nullptr);

        // The graph: every cell with its four corners at its height, an edge
        // each way between touching cells and the links onto and off the step.
        ASSERT_EQ(ai->graphs.count, 1u);
        ConvexGraph* graph = ai->graphs.First();
        ASSERT_EQ(graph->nodes.count, size_t(sample::kArenaCellCount));
        std::vector<ConvexNode*> cells;
        for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            cells.push_back(n);
        auto cellOf = [&](const ConvexNode* n) {
            return int(std::find(cells.begin(), cells.end(), n) - cells.begin());
        };
        std::vector<std::pair<int, int>> edges, links;
        uint32_t jumpUp = ~0u, dropDown = ~0u;
        for (int i = 0; i < int(cells.size()); ++i) {
            SCOPED_TRACE(i);
            ConvexNode* n = cells[size_t(i)];
            ASSERT_EQ(n->vertexCount, 4);
            float centre[3];
            n->GetPosition(centre);
            const float(&c)[5] = sample::kArenaCells[i];
            EXPECT_FLOAT_EQ(centre[0], 0.5f * (c[0] + c[2]));
            EXPECT_FLOAT_EQ(centre[1], c[4]);
            EXPECT_FLOAT_EQ(centre[2], 0.5f * (c[1] + c[3]));
            for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
                ASSERT_NE(e->destination, nullptr);
                const std::pair<int, int> ends{i, cellOf(e->destination)};
                if (e->Kind() == kConvexLink) {
                    links.push_back(ends);
                    (ends.first == sample::kArenaJumpUp[0] ? jumpUp : dropDown) = e->required;
                } else {
                    edges.push_back(ends);
                }
            }
        }
        std::vector<std::pair<int, int>> expected;
        for (const auto& e : sample::kArenaEdges) {
            expected.push_back({e[0], e[1]});
            expected.push_back({e[1], e[0]});
        }
        std::sort(edges.begin(), edges.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(edges, expected);
        std::sort(links.begin(), links.end());
        EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{sample::kArenaJumpUp[0], sample::kArenaJumpUp[1]},
                                                           {sample::kArenaDropDown[0], sample::kArenaDropDown[1]}}));
        EXPECT_EQ(jumpUp, sample::kArenaJumpCapability) << "climbing the step takes a jump";
        EXPECT_EQ(dropDown, 0u);

        // The spawners: one prowler of the prowler's type at its post, on its
        // script, and the caster of its own type in its corner.
        ASSERT_NE(world->aiData, nullptr);
        ASSERT_EQ(AILevelData_GetCreatureCount(world->aiData), 2);
        const AIConvexCreature* spawner = AILevelData_GetCreature(world->aiData, 0);
        ASSERT_NE(spawner, nullptr);
        EXPECT_STREQ(spawner->editorName, sample::kArenaSpawnerName);
        EXPECT_STREQ(spawner->scriptName, sample::kArenaProwlerScript);
        EXPECT_EQ(spawner->creatureCount, 1);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], sample::kArenaProwlerType) << "the spawner names the prowler's type";
        EXPECT_EQ(spawner->characterId, 7);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(spawner->position[k], sample::kArenaProwler[k]);
        EXPECT_FLOAT_EQ(spawner->viewDistance, sample::kArenaProwlerSight);
        EXPECT_EQ(spawner->node, cells[3]) << "it stands on the prowler's side of the wall";
        const AIConvexCreature* caster = AILevelData_GetCreature(world->aiData, 1);
        ASSERT_NE(caster, nullptr);
        EXPECT_STREQ(caster->editorName, sample::kArenaCasterSpawnerName);
        EXPECT_STREQ(caster->scriptName, sample::kArenaCasterScript);
        EXPECT_EQ(asked[1], sample::kArenaCasterType);
        EXPECT_EQ(caster->characterId, 8);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(caster->position[k], sample::kArenaCaster[k]);

        // The patrol path the prowler's script follows, found by its name.
        AISpline* patrol = AILevelData_FindSpline(world->aiData, sample::kArenaPatrolName);
        ASSERT_NE(patrol, nullptr);
        ASSERT_EQ(patrol->points.count, std::size(sample::kArenaPatrol));
        int k = 0;
        for (AISplinePoint* p = patrol->points.First(); p; p = CSListHeader<AISplinePoint>::Next(p), ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_FLOAT_EQ(p->position[j], sample::kArenaPatrol[k][j]);

        WorldInfo_UnloadAll(1);
        gRequestedLevel = -1;
        for (int32_t i = 0; i < gAreaCount; ++i)
            AreaProgress_Free(&gAreas[i]);
    });
}

} // namespace
