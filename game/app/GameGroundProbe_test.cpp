#include "game/app/GameGroundProbe.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/GroundProbe.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

namespace {

using chartest::CharacterLevelTest;

class WalkableGroundTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gGroundProbeSettings);
        Keep(gCurrentWorld);
        gGroundProbeSettings = GroundProbeSettings{};
        gCurrentWorld = nullptr;
        previousWorld = Collision_GetWorld();
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }
    KineScene* previousWorld = nullptr;
};

TEST_F(WalkableGroundTest, WalkableGroundIsOnlyGroundOfAWalkableSurface)
{
    const float p[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Game_GetWalkableGroundHeight(p), kNoGroundHeight) << "no world";
    MakeScene();
    Collision_SetWorld(scene);
    RigidBody* step = kinetest::MakeBoxBody(KineVec(0.5f, 0.25f, 0.5f, 0), KineIdentityAt(0, 0.25f, 0), 0.0f);
    step->geom->surfaceTag = 0;
    scene->AddEntity(step);
    owned.push_back(step);
    const TerrainEntry saved = gTerrain[5];
    struct Case {
        int8_t material;
        uint32_t flags;
        float height;
    } cases[] = {{5, 0x2, 0.5f}, {5, 0x4, kNoGroundHeight}, {40, 0x2, kNoGroundHeight}};
    for (const Case& k : cases) {
        step->geom->material = k.material;
        gTerrain[5].flags = k.flags;
        EXPECT_NEAR(Game_GetWalkableGroundHeight(p), k.height, 1e-3f) << int(k.material) << " " << k.flags;
    }
    gTerrain[5] = saved;
}

} // namespace
