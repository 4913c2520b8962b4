/*
 * Checks that a height comes back only for ground whose terrain entry carries the walkable flag,
 * using one box whose material changes from case to case.
 */
#include "game/app/GameGroundProbe.h"

#include "game/characters/GroundProbeTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

namespace {

using WalkableGroundTest = chartest::GroundProbeLevelTest;

TEST_F(WalkableGroundTest, WalkableGroundIsOnlyGroundOfAWalkableSurface)
{
    const float p[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Game_GetWalkableGroundHeight(p), kNoGroundHeight) << "no world";
    UseScene();
    RigidBody* step = Box(0.5f, 0);
    owned.push_back(step);
    // The terrain table is global, so entry 5 is saved whole and put back after the loop.
    const TerrainEntry saved = gTerrain[5];
    struct Case {
        int8_t material;
        uint32_t flags;
        float height;
    } cases[] = {{5, 0x2, 0.5f}, {5, 0x4, kNoGroundHeight}, {40, 0x2, kNoGroundHeight}};
    // Material 40 does not use entry 5, so the flag set there cannot make it walkable.
    for (const Case& k : cases) {
        step->geom->material = k.material;
        gTerrain[5].flags = k.flags;
        EXPECT_NEAR(Game_GetWalkableGroundHeight(p), k.height, 1e-3f) << int(k.material) << " " << k.flags;
    }
    gTerrain[5] = saved;
}

} // namespace
