#pragma once

// A character level test with the ground probe's settings kept and a physics
// scene of fixed boxes to stand on.

#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/GroundProbe.h"
#include "game/levels/GameWorld.h"
#include "gameapi/kine/CollisionQueries.h"

namespace chartest {

class GroundProbeLevelTest : public CharacterLevelTest {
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
    void UseScene()
    {
        MakeScene();
        Collision_SetWorld(scene);
    }
    // A fixed box in the scene whose top is at the given height.
    RigidBody* Box(float top, uint8_t surfaceTag)
    {
        RigidBody* b = kinetest::MakeBoxBody(KineVec(0.5f, 0.25f, 0.5f, 0), KineIdentityAt(0, top - 0.25f, 0), 0.0f);
        b->geom->surfaceTag = surfaceTag;
        scene->AddEntity(b);
        return b;
    }
    KineScene* previousWorld = nullptr;
};

} // namespace chartest
