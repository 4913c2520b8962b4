// Parts on a real physics world: ballistic parts predicting their hits
// against a ground body, and physical parts whose bodies are level objects
// of the physics manager, falling, resting and going at the unload.
#include "gameapi/effects/objects/part/Parts.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/PartSweep.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/PlaceableClass.h"
#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/levels/LevelContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

// SetUp builds a physics manager with a ground in its world and points the shared globals at this
// fixture; TearDown puts the saved ones back. Physical makes a part that asks for a body, and Step
// advances physics and parts together.
class PartBodies : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        Kine_StartUp();
        KineAgentTable_Fill();
        KineSolver::Destroy(); // a fresh solver: earlier scenes may have grown its rows
        KineSolver::Create();
        // The registry is the global one behind the reference, so whatever it still holds is freed
        // before it is initialised again.
        EdClassRegistry_Free(&registry);
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 48, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        RigidObject_DefineClass(&registry);
        manager.reset(static_cast<KineManager*>(KineManager_Create(&container, 0)));
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerKine, manager.get()));
        savedContainer = gCurrentLevelContainer;
        gCurrentLevelContainer = &container;

        // The level's physics world, with a fixed ground whose top is at y = 0.
        world = manager->scene;
        ASSERT_NE(world, nullptr);
        // The sizes are half extents: centre y = -1 plus half height 1 puts the top at 0. The
        // fixture owns this body and deletes it in TearDown.
        ground = kinetest::MakeBoxBody(KineVec(50, 1, 50, 0), At(0, -1, 0), 0.0f);
        ASSERT_TRUE(world->AddEntity(ground));
        savedWorld = Collision_GetWorld();
        Collision_SetWorld(world);

        savedPool = effectParts;
        savedModule = partModule;
        savedSweep = partSweep;
        effectParts = EffectPartPool{};
        // The pool's parts live in this buffer, with room for 16 of them and 16 bytes to spare, so
        // the vector must not be resized while effectParts points into it.
        memory.assign(sizeof(EffectPart) * 16 + 16, 0);
        uint8_t* bump = memory.data();
        Parts_Init(16, &bump, memory.data() + memory.size(), 0);
        partSweep = PartSweepSettings{}; // the real sweep through the world

        for (int r = 0; r < 4; ++r)
            model.matrix.m[r][r] = 1.0f;
        model.namePtr = "Brick";
        model.instance = -1;
        model.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        // The box reaches 0.25 each way from its centre, so a part lying flat on the ground at y =
        // 0 has its position near y = 0.25.
        const float lo[3] = {-0.25f, -0.25f, -0.25f}, hi[3] = {0.25f, 0.25f, 0.25f};
        std::memcpy(model.extentA, lo, sizeof lo);
        std::memcpy(model.extentB, hi, sizeof hi);
        // The handle is looked up by index through the scene's display record, so model, display
        // and scene are linked before the RySpecialFromIndex call.
        display.specialCount = 1;
        display.specials = &model;
        scene.displayRecord = &display;
        RySpecialFromIndex(&special, &scene, 0);
    }
    void TearDown() override
    {
        // Bodies go first, while effectParts is still this test's pool and the manager that lists
        // them is alive.
        Parts_ReleaseBodies();
        TimedFx_Reset();
        effectParts = savedPool;
        partModule = savedModule;
        partSweep = savedSweep;
        Collision_SetWorld(savedWorld);
        // The ground leaves the world before it is deleted, and both steps come before
        // manager.reset(), since the world was taken from the manager.
        world->RemoveEntity(ground);
        delete ground;
        gCurrentLevelContainer = savedContainer;
        manager.reset();
        LevelContainer_SetManager(&container, kManagerKine, nullptr);
        for (const char* name : {"Placeable", "RigidParams", "Rigid"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, name));
        RigidObjectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
        FrameworkTest::TearDown();
    }
    // Makes a part with the box model, moving at 1 along x. A part can come back without a body,
    // as when the body limit is reached, so callers check its physics pointer.
    EffectPart* Physical(float y, uint32_t flags2 = 0)
    {
        const float at[3] = {0.0f, y, 0.0f};
        const float v[3] = {1.0f, 0.0f, 0.0f};
        PartDesc d = partModule.defaults;
        d.position = at;
        d.velocity = v;
        d.special = &special;
        d.flags = PART_PHYSICAL;
        d.flags2 = flags2;
        return Part_Create(&d, 0);
    }
    // The manager moves the bodies before Parts_Update runs, so parts work from the same frame's
    // physics. At 1/30 second a frame, Step(150) is 5 seconds.
    void Step(int frames)
    {
        for (int f = 0; f < frames; ++f) {
            ThingProcessData data;
            data.frameTime = 1.0f / 30.0f;
            manager->Update(&data, nullptr, 0);
            Parts_Update(1.0f / 30.0f);
        }
    }

    EdClassRegistry& registry = gEdClassRegistry;
    LevelContainer container{"Level", nullptr};
    LevelContainer* savedContainer = nullptr;
    std::unique_ptr<KineManager> manager;
    KineScene* world = nullptr;
    RigidBody* ground = nullptr;
    KineScene* savedWorld = nullptr;
    EffectPartPool savedPool;
    PartModuleState savedModule;
    PartSweepSettings savedSweep;
    std::vector<uint8_t> memory;
    RySpecial model{};
    RySceneDisplay display{};
    RyGScene scene;
    RyHSpecial special{};
};

// The part, the pool's counter and the manager's list have to agree at both ends: one body after
// creation, none after the release.
TEST_F(PartBodies, APhysicalPartsBodyFallsOntoTheGroundAndTheUnloadTakesIt)
{
    EffectPart* p = Physical(2.0f);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->physics, nullptr);
    Entity* body = p->physics->body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->scene, world);
    EXPECT_EQ(body->layer, 14u);
    EXPECT_TRUE(body->ignoreLayers & (1u << 14)); // parts' bodies pass each other
    EXPECT_EQ(effectParts.attachedObjects, 1);
    EXPECT_EQ(manager->rigids.count, 1);
    const KineBodyState* state = static_cast<RigidBody*>(body)->state;
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->velocity.x, 1.0f); // the part's velocity

    // Five seconds leave ample time for the drop of 1.75, from y = 2 to 0.25.
    Step(150);
    EXPECT_TRUE(p->flags & PART_STATE_LIVE);
    EXPECT_TRUE(p->flags & PART_STATE_REST);
    EXPECT_NEAR(p->position[1], 0.25f, 0.05f); // the box rests on its face
    EXPECT_GT(p->position[0], 0.0f);
    EXPECT_EQ(p->matrix[13], p->position[1]);

    Parts_ReleaseBodies();
    EXPECT_EQ(p->physics, nullptr);
    EXPECT_EQ(effectParts.attachedObjects, 0);
    EXPECT_EQ(manager->rigids.count, 0);
}

TEST_F(PartBodies, BodiesNeedAModelAndAFreeBodyAndEndingKeepsThemOnlyWhenAsked)
{
    const float at[3] = {0.0f, 1.0f, 0.0f};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    PartDesc d = partModule.defaults;
    d.position = at;
    d.velocity = still;
    d.flags = PART_PHYSICAL;
    // No special is set, so the part is made without a body instead of failing.
    EffectPart* noModel = Part_Create(&d, 0);
    ASSERT_NE(noModel, nullptr);
    EXPECT_EQ(noModel->physics, nullptr); // it moves ballistically

    // The counter is forced to its limit to imitate a full set of bodies, then returned to 0, as
    // no body has been made yet.
    effectParts.attachedObjects = PART_MAX_BODIES;
    EXPECT_EQ(Physical(1.0f)->physics, nullptr);
    effectParts.attachedObjects = 0;

    EffectPart* kept = Physical(1.0f, PART_KEEP);
    EffectPart* ended = Physical(3.0f);
    ASSERT_NE(kept->physics, nullptr);
    ASSERT_NE(ended->physics, nullptr);
    EXPECT_NE(kept->physics, ended->physics);
    EXPECT_EQ(effectParts.attachedObjects, 2);
    Part_Kill(ended, 0);
    EXPECT_EQ(ended->physics, nullptr);
    EXPECT_EQ(effectParts.attachedObjects, 1);
    Part_Kill(kept, 0);
    EXPECT_NE(kept->physics, nullptr); // the keep bit leaves the body
    EXPECT_EQ(manager->rigids.count, 1);
}

TEST_F(PartBodies, TimedEffectPartsBounceOnARealGroundAndRest)
{
    partest::DefineFountain();
    const float at[3] = {0.0f, 1.0f, 0.0f};
    ASSERT_GE(TimedFx_Start(0, at, 1), 0);
    Step(250);
    int32_t live = 0, resting = 0;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        const EffectPart& p = effectParts.parts[i];
        if (!(p.flags & PART_STATE_LIVE))
            continue;
        ++live;
        resting += (p.flags & PART_STATE_REST) != 0;
        EXPECT_GE(p.position[1], 0.0f); // never through the ground body
        EXPECT_LT(p.position[1], 0.5f);
    }
    // The minimum keeps the loop above from passing on an empty pool; the equality then says that
    // no live part is still moving.
    EXPECT_GE(live, 3);
    EXPECT_EQ(resting, live);
}

// Runs without the fixture: PART_NO_COLLISION spares it a world, so it swaps only the pool and the
// module by hand.
TEST(PartFacing, FacingTheVelocityTurnsTheZRowAgainstIt)
{
    const EffectPartPool savedPool = effectParts;
    const PartModuleState savedModule = partModule;
    effectParts = EffectPartPool{};
    std::vector<uint8_t> memory(sizeof(EffectPart) * 2 + 16);
    uint8_t* bump = memory.data();
    Parts_Init(2, &bump, memory.data() + memory.size(), 0);
    const float at[3] = {0.0f, 5.0f, 0.0f};
    const float v[3] = {3.0f, 0.0f, 0.0f};
    PartDesc d = partModule.defaults;
    d.position = at;
    d.velocity = v;
    d.gravity = 0.0f;
    d.flags = PART_FACE_VELOCITY | PART_NO_COLLISION;
    EffectPart* p = Part_Create(&d, 0);
    ASSERT_NE(p, nullptr);
    // With gravity 0 the velocity stays (3, 0, 0): in 0.1 seconds x goes from 0 to 0.3, and the z
    // row is the velocity's direction reversed, (-1, 0, 0).
    Parts_Update(0.1f);
    EXPECT_NEAR(p->matrix[8], -1.0f, 1e-5f);
    EXPECT_NEAR(p->matrix[9], 0.0f, 1e-5f);
    EXPECT_NEAR(p->matrix[10], 0.0f, 1e-5f);
    EXPECT_NEAR(p->matrix[12], 0.3f, 1e-5f); // the translation is the position
    TimedFx_Reset();
    // The old pool returns before the local buffer goes out of scope, so effectParts is not left
    // pointing at freed memory.
    effectParts = savedPool;
    partModule = savedModule;
}

} // namespace
