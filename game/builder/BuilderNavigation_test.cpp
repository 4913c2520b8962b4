#include "game/builder/BuilderDefaultSet.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include <gtest/gtest.h>

namespace {

// A builder level with its AI manager and its physics scene; the terrain's
// tile map is added as the terrain loader adds it.
struct BuilderNavigationTest : BuilderLevelFixture {
    KineScene scene{64};
    LevelContainer container{"Level", nullptr};
    AIManager ai{&container};
    KineScene* keptWorld = Collision_GetWorld();

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        container.aiManager = &ai;
        world.container = &container;
        world.physicsScene = &scene;
        Collision_SetWorld(&scene);
    }
    void TearDown() override
    {
        Collision_SetWorld(keptWorld);
        container.aiManager = nullptr;
        BuilderLevelFixture::TearDown();
    }
    void AddTerrain()
    {
        auto* tiles = new TileMapGeom;
        tiles->SetGrid(8.0f, 8.0f, 8, 8);
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x)
                tiles->SetCell(x, z, KineTileCell{{0.0f, 0.0f, 0.0f, 0.0f}});
        auto* body = new RigidBody(MOTION_FIXED);
        body->SetGeom(tiles);
        body->SetPosition(KineVec(4.0f, 0.0f, -4.0f));
        scene.AddEntity(body);
    }
};

// The level start's navigation refresh replaces the level's graph by one made
// from the terrain: the flat 8 x 8 terrain is one open cell over its middle.
TEST_F(BuilderNavigationTest, TheRefreshRebuildsTheGraphFromTheTerrain)
{
    ai.graphs.Append(new ConvexGraph); // the level's graph as loaded
    AddTerrain();
    Builder_RefreshNavigation(builder.get(), &world);
    ASSERT_EQ(ai.graphs.count, 1u);
    ConvexGraph* graph = ai.graphs.First();
    ASSERT_EQ(graph->nodes.count, 1u);
    float c[3];
    graph->nodes.First()->GetCentre(c);
    EXPECT_NEAR(c[0], 4.0f, 1e-4f);
    EXPECT_NEAR(c[2], -4.0f, 1e-4f);
}

// Without a tile map the old graph still goes and none is made; without an
// AI manager the refresh leaves the AI alone.
TEST_F(BuilderNavigationTest, NoTerrainLeavesNoGraphAndNoManagerNothingToDo)
{
    ai.graphs.Append(new ConvexGraph);
    Builder_RefreshNavigation(builder.get(), &world);
    EXPECT_EQ(ai.graphs.count, 0u);

    ai.graphs.Append(new ConvexGraph);
    container.aiManager = nullptr;
    AddTerrain();
    Builder_RefreshNavigation(builder.get(), &world);
    EXPECT_EQ(ai.graphs.count, 1u);
}

} // namespace
