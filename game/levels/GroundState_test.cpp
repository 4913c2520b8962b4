#include "game/characters/CharacterInstance.h"
#include "game/characters/GroundContact.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

// A real scene: a floor of the given surface with its top at 0, and a swamp
// volume (layer 9) whose top is at 0.6 over x < 0.
class GroundStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Terrain_ResetBuiltIns();
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = std::make_unique<KineScene>(64);
        previous = Collision_GetWorld();
        Collision_SetWorld(scene.get());
    }
    void TearDown() override
    {
        Collision_SetWorld(previous);
        for (RigidBody* b : bodies) {
            scene->RemoveEntity(b);
            delete b;
        }
        Terrain_ResetBuiltIns();
    }
    // A floor of mass 0 is fixed: the probe names no object for it.
    RigidBody* Build(int8_t floorSurface, float floorMass)
    {
        RigidBody* floor = kinetest::MakeBoxBody(KineVec(20, 1, 20, 0), At(0, -1, 0), floorMass);
        floor->geom->material = floorSurface;
        RigidBody* swamp = kinetest::MakeBoxBody(KineVec(5, 0.3f, 5, 0), At(-5.5f, 0.3f, 0), 0.0f);
        swamp->geom->surfaceTag = 9;
        for (RigidBody* b : {floor, swamp}) {
            scene->AddEntity(b);
            bodies.push_back(b);
        }
        return floor;
    }
    // Probes under x and takes the probe into the character.
    void Probe(CharacterInstance* c, float x)
    {
        const float p[3] = {x, 0.2f, 0.0f};
        const float h = Collision_FindGround(p, 0, 1.0f, 1.0f, 0x3F);
        Character_SetGroundState(c, h != kCollisionNoGround, h);
    }
    std::unique_ptr<KineScene> scene;
    KineScene* previous = nullptr;
    std::vector<RigidBody*> bodies;
};

TEST_F(GroundStateTest, TheProbeGivesTheTerrainLayerItsSurfaceTheContactSurfaceAndTheMirror)
{
    constexpr int8_t kReflect = 2, kSlippy = 16;
    struct Case {
        const char* label;
        int8_t floorSurface;
        float x;
        uint8_t terrain;
        float terrainHeight;
        uint8_t mirrorAxis;
        float floorMass;
        bool floorIsObject; // the last hit is the floor (not the swamp), and it moves
    } cases[] = {
        {"in the swamp on reflecting ground", kReflect, -3.0f, 9, 0.6f, 2, 1.0f, false},
        {"on plain reflecting ground", kReflect, 3.0f, 0, 0.0f, 2, 1.0f, true},
        {"on slippy fixed ground", kSlippy, 3.0f, 0, 0.0f, 0, 0.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        TearDown();
        bodies.clear();
        SetUp();
        RigidBody* floor = Build(k.floorSurface, k.floorMass);
        auto c = std::make_unique<CharacterInstance>();
        c->mirrorAxis = 2; // an old plane from earlier ground
        c->reflectionPlane = 5.0f;
        Probe(c.get(), k.x);
        EXPECT_EQ(c->terrain, k.terrain);
        EXPECT_NEAR(c->terrainHeight, k.terrainHeight, 1e-4f);
        EXPECT_EQ(c->surface, uint8_t(k.floorSurface));
        EXPECT_NEAR(c->groundNormal[1], 1.0f, 1e-5f);
        EXPECT_EQ(c->groundObject, k.floorIsObject ? static_cast<Entity*>(floor) : nullptr);
        EXPECT_EQ(c->mirrorAxis, k.mirrorAxis);
        EXPECT_NEAR(c->reflectionPlane, k.mirrorAxis ? 0.0f : kNoHeight, 1e-4f);
    }
}

TEST_F(GroundStateTest, NoGroundLeavesNoTerrainSurfaceObjectOrGroundMirror)
{
    auto c = std::make_unique<CharacterInstance>();
    c->terrain = 4;
    c->terrainHeight = 1.0f;
    c->surface = 3;
    c->groundObject = reinterpret_cast<Entity*>(c.get());
    c->groundNormal[0] = 1.0f;
    c->groundNormal[1] = 0.0f;
    c->mirrorAxis = 2;
    c->reflectionPlane = 0.5f;
    Probe(c.get(), 0.0f); // an empty scene
    EXPECT_EQ(c->terrain, 255);
    EXPECT_EQ(c->terrainHeight, kNoHeight);
    EXPECT_EQ(c->surface, 255);
    EXPECT_EQ(c->groundObject, nullptr);
    EXPECT_EQ(c->groundNormal[1], 1.0f);
    EXPECT_EQ(c->mirrorAxis, 0);
    EXPECT_EQ(c->reflectionPlane, kNoHeight);

    // A mirror on another axis (a mirror volume's) is not the ground's to drop.
    c->mirrorAxis = 1;
    c->reflectionPlane = 0.5f;
    Probe(c.get(), 0.0f);
    EXPECT_EQ(c->mirrorAxis, 1);
    EXPECT_EQ(c->reflectionPlane, 0.5f);
    Character_SetGroundState(nullptr, 1, 0.0f);
}

} // namespace
