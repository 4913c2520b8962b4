// A lift in a real physics scene carries a character: the platform is a
// driven body of the scene, moved by the lift through the game's own special
// hooks, and the character's body, moved by the game's movement step while
// the scene steps, rides it up. The same platform gives the level's
// navigation graph a moving cell with links to the ground beside it. A
// platform's top, raised a whole step at a time through its height, carries
// the character standing on it the same way.

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleAI.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderAI.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeAI.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLiftAI.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPlatformGame.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/Entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{RegisterTestA, nullptr}, {Lift_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLift = 1;
constexpr float kDt = 1.0f / 60.0f;

// The character side of the level: the pool, the physics scene with its floor, the walkers.
struct CharacterLevel : chartest::CharacterLevelTest {
    void TestBody() override {}
    void Open()
    {
        SetUp();
        MakeScene();
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        Game_FrameTime = kDt;
    }
    void Close() { TearDown(); }
    CharacterInstance* Walker(float x, float y, float z)
    {
        CharacterInstance* c = Take();
        c->lifeScale = 1.0f;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, y, z};
        Character_SetPosition(c, p);
        return c;
    }
    using chartest::CharacterLevelTest::KineIdentityAt;
    using chartest::CharacterLevelTest::scene;
};

class LiftRideTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        saved_.Keep();
        GizmoLift_TypeId = -1;
        characters.Open();
        levelContainer = LevelContainer_Create("Level", nullptr);
        ai = AIManager_Attach(levelContainer);
        container = levelContainer;
        GizmoFixture::SetUp();
        Specials_InstallHooks();
        keptWorld_ = Collision_GetWorld();
        Collision_SetWorld(characters.scene);
        AINavLinkFlags_Reset();
        AINavLinkFlags_Register("Jump", "Jump", 1);
    }
    void TearDown() override
    {
        if (lift)
            std::memset(lift->parts, 0, sizeof lift->parts);
        top.special = nullptr; // the fixture owns the top
        GizmoFixture::TearDown();
        AIManager_Detach(levelContainer);
        delete levelContainer;
        Collision_SetWorld(keptWorld_);
        if (platformObject && platformObject->body) {
            characters.scene->RemoveEntity(platformObject->body);
        }
        platform.reset();
        platformObject.reset();
        characters.Close();
        saved_.Restore();
    }
    // A platform of 0.8 by 0.8, 0.1 thick, driven by whoever sets its matrix.
    void MakeLift(float x, float z)
    {
        platformObject = std::make_unique<RigidObject>(&context, RyHSpecial{}, 0);
        const KineMatrix pose = CharacterLevel::KineIdentityAt(x, 0.05f, z);
        RigidBody* body = kinetest::MakeBoxBody(KineVec(0.4f, 0.05f, 0.4f, 0), pose, 5.0f);
        body->flags |= BODY_NO_RESPONSE;
        platformObject->body = body;
        characters.scene->AddEntity(body);
        platform = std::make_unique<KuboSpecial>(platformObject.get());
        const float at[3] = {x, 0.0f, z};
        lift = static_cast<GizmoLift*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeLift), &world, at, 0, 0));
        std::strcpy(lift->name, "hoist");
        lift->height = 10;
        lift->parts[0] = platform.get();
        lift->Reset(&world);
    }
    // One frame of the level: the lifts, the character's movement, the scene. The
    // character stands still: pressed onto the ground it stands on, else falling.
    void Frame(CharacterInstance* c)
    {
        GizmoSys_GetManager(sys, kTypeLift)->PostUpdate(&world, kDt);
        c->velocity[0] = c->velocity[2] = 0.0f;
        c->velocity[1] = c->onGround ? -1.0f : c->velocity[1] - 9.8f * kDt;
        Character_MoveStep(c);
        KineList<Entity> moved;
        characters.scene->Step(kDt, moved);
    }
    float PlatformTop() const { return platformObject->body->matrix.row[3].y + 0.05f; }

    // A platform's top: the same driven slab, placed by the platform gizmo
    // through the game's platform hooks.
    void MakePlatformTop(float x, float z, uint8_t height)
    {
        platformObject = std::make_unique<RigidObject>(&context, RyHSpecial{}, 0);
        RigidBody* body =
            kinetest::MakeBoxBody(KineVec(0.4f, 0.05f, 0.4f, 0), CharacterLevel::KineIdentityAt(x, 0.0f, z), 5.0f);
        body->flags |= BODY_NO_RESPONSE;
        platformObject->body = body;
        characters.scene->AddEntity(body);
        platform = std::make_unique<KuboSpecial>(platformObject.get());
        Platforms_InstallGameHooks();
        top.special = platform.get();
        top.position[0] = x;
        top.position[2] = z;
        top.height = height;
        top.PlaceTop();
    }
    // One frame: the platform's late update, then the character under
    // gravity (as its control routine gives it) moved by the game's own
    // step, then the scene.
    void PlatformFrame(CharacterInstance* c)
    {
        top.PlaceTop();
        c->velocity[0] = c->velocity[2] = 0.0f;
        c->velocity[1] -= 5.0f * kDt;
        Character_MoveStep(c);
        KineList<Entity> moved;
        characters.scene->Step(kDt, moved);
    }
    GizmoPlatform top;

    // Every hook table the special hooks fill, kept for the test.
    struct Kept {
        GizmoLiftHooks lift;
        GizmoLedgeHooks ledge;
        GizmoLadderHooks ladder;
        GizmoGrappleHooks grapple;
        GizmoPlatformHooks platform;
        GizmoMixerHooks mixer;
        GizmoPullChainHooks pullChain;
        GizmoTeleportHooks teleport;
        LedgeAIGraphHooks ledgeGraph;
        GrappleAIGraphHooks grappleGraph;
        LiftAIGraphHooks liftGraph;
        LadderAIGraphHooks ladderGraph;
        GizmoNavHooks nav;
        AILinkFlagRegistry flags;
        int32_t liftType;
        void Keep()
        {
            lift = gGizmoLift;
            ledge = gGizmoLedge;
            ladder = gGizmoLadder;
            grapple = gGizmoGrapple;
            platform = gGizmoPlatform;
            mixer = gGizmoMixer;
            pullChain = gGizmoPullChain;
            teleport = gGizmoTeleport;
            ledgeGraph = gLedgeAIGraph;
            grappleGraph = gGrappleAIGraph;
            liftGraph = gLiftAIGraph;
            ladderGraph = gLadderAIGraph;
            nav = gGizmoNav;
            flags = gAILinkFlags;
            liftType = GizmoLift_TypeId;
        }
        void Restore()
        {
            gGizmoLift = lift;
            gGizmoLedge = ledge;
            gGizmoLadder = ladder;
            gGizmoGrapple = grapple;
            gGizmoPlatform = platform;
            gGizmoMixer = mixer;
            gGizmoPullChain = pullChain;
            gGizmoTeleport = teleport;
            gLedgeAIGraph = ledgeGraph;
            gGrappleAIGraph = grappleGraph;
            gLiftAIGraph = liftGraph;
            gLadderAIGraph = ladderGraph;
            gGizmoNav = nav;
            gAILinkFlags = flags;
            GizmoLift_TypeId = liftType;
        }
    };

    CharacterLevel characters;
    LevelContainer* levelContainer = nullptr;
    AIManager* ai = nullptr;
    EdCreationContext context{1, 0, 0};
    std::unique_ptr<RigidObject> platformObject;
    std::unique_ptr<KuboSpecial> platform;
    GizmoLift* lift = nullptr;

private:
    Kept saved_{};
    KineScene* keptWorld_ = nullptr;
};

TEST_F(LiftRideTest, ACharacterOnThePlatformRidesTheLiftUp)
{
    MakeLift(2.0f, 0.0f);
    // Dropped from just above, it lands on the platform while the lift waits
    // at the bottom.
    CharacterInstance* c = characters.Walker(2.0f, 1.2f, 0.0f);
    lift->SetActive(0);
    for (int i = 0; i < 30; ++i)
        Frame(c);
    ASSERT_TRUE(c->onGround);
    EXPECT_EQ(c->standingOnBody, platformObject->body);
    // The capsule's foot, position + bottom, on the platform's top.
    const float stand = c->position[1] - PlatformTop();
    EXPECT_NEAR(stand, 0.5f, 0.02f);

    // Switched on it rises 0.9144 in 1.143 s; the character goes up with it.
    lift->SetActive(1);
    for (int i = 0; i < 90; ++i) {
        Frame(c);
        // Carried all the way: never left standing on the platform.
        ASSERT_TRUE(c->onGround) << i;
        ASSERT_NEAR(c->position[1] - PlatformTop(), stand, 0.03f) << i;
    }
    EXPECT_NEAR(lift->offset, 0.9144f, 1e-4f);
    EXPECT_NEAR(PlatformTop(), 0.05f + 0.0305f + 0.9144f, 1e-3f);
    EXPECT_NEAR(c->position[1] - PlatformTop(), stand, 0.03f);
    EXPECT_NEAR(c->position[0], 2.0f, 0.05f);

    EXPECT_EQ(c->standingOnBody, platformObject->body);

    // It rests at the top for 2 s, then comes down in 1.143 s: the character
    // stays standing on it all the way back to the bottom.
    for (int i = 0; i < 240; ++i) {
        Frame(c);
        ASSERT_TRUE(c->onGround) << i;
        ASSERT_NEAR(c->position[1] - PlatformTop(), stand, 0.03f) << i << " platform " << PlatformTop();
    }
    EXPECT_NEAR(lift->offset, 0.0f, 1e-4f);
    EXPECT_NEAR(PlatformTop(), 0.05f + 0.0305f, 1e-3f);
    EXPECT_EQ(c->standingOnBody, platformObject->body);
}

// The height raised by two steps moves the top 0.18 at once: the character
// standing on it is carried up with it and stays standing, rather than being
// left inside it or thrown into the air by the carried distance.
TEST_F(LiftRideTest, ACharacterOnAPlatformsTopIsCarriedUpWhenItsHeightIsRaised)
{
    MakePlatformTop(2.0f, 0.0f, 4);
    CharacterInstance* c = characters.Walker(2.0f, PlatformTop() + 1.05f, 0.0f);
    for (int i = 0; i < 60; ++i)
        PlatformFrame(c);
    ASSERT_TRUE(c->onGround);
    ASSERT_EQ(c->standingOnBody, platformObject->body);
    const float stand = c->position[1] - PlatformTop();
    EXPECT_NEAR(stand, 0.5f, 0.02f) << "the capsule's foot, position + bottom, on the top";
    const float before = PlatformTop();

    top.SetProperty(0, 6.0f);
    for (int i = 0; i < 60; ++i) {
        PlatformFrame(c);
        ASSERT_TRUE(c->onGround) << i;
        ASSERT_EQ(c->standingOnBody, platformObject->body) << i;
        ASSERT_NEAR(c->position[1] - PlatformTop(), stand, 0.03f) << i;
        ASSERT_LT(c->velocity[1], 0.5f) << i << ": no speed of its own from the ride";
    }
    EXPECT_NEAR(PlatformTop() - before, 2.0f * kPlatformStep, 1e-4f);
    EXPECT_NEAR(c->position[0], 2.0f, 0.05f);
}

TEST_F(LiftRideTest, ThePlatformGivesTheGraphAMovingCellLinkedToTheGround)
{
    MakeLift(2.0f, 0.0f);
    auto* graph = new ConvexGraph;
    ai->graphs.Append(graph);
    // Ground beside the lift, to its right.
    const float v[16] = {2.5f, 0, -0.5f, 1, 2.5f, 0, 0.5f, 1, 3.5f, 0, 0.5f, 1, 3.5f, 0, -0.5f, 1};
    auto* beside = new ConvexNode;
    beside->SetVertices(v, 4);
    graph->AddNode(beside);
    AIWorld_SetUpGraph(ai);
    ASSERT_EQ(graph->dynamicNodes.size(), 1u);
    ConvexNode* moving = graph->dynamicNodes[0];
    bool off = false, on = false;
    for (ConvexEdge* e = moving->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        off = off || (e->destination == beside && e->data == GizmoAIGraph_OwnerId(lift));
    for (ConvexEdge* e = beside->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        on = on || e->destination == moving;
    EXPECT_TRUE(off);
    EXPECT_TRUE(on);
}

} // namespace
