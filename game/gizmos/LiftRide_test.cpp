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
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/ConvexCellsTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GizmoLadderClimb.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LadderCharacter.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/characters/CharacterDraw.h"
#include "game/chartypes/CharList.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/levels/LevelEditor.h"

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
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
    // What a platform is drawn with: a box of 0.8 by 0.8, 0.1 thick, as its body.
    RyHSpecial DrawnPlatform()
    {
        render.instance = -1;
        for (int k = 0; k < 3; ++k) {
            render.extentA[k] = k == 1 ? -0.05f : -0.4f;
            render.extentB[k] = -render.extentA[k];
        }
        return RyHSpecial{&renderScene, &render};
    }
    // A platform of 0.8 by 0.8, 0.1 thick, driven by whoever sets its matrix.
    void MakeLift(float x, float z)
    {
        platformObject = std::make_unique<RigidObject>(&context, DrawnPlatform(), 0);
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
        AILinkFlagRegistry flags;
        int32_t liftType;
        void Keep()
        {
            flags = gAILinkFlags;
            liftType = GizmoLift_TypeId;
        }
        void Restore()
        {
            gAILinkFlags = flags;
            GizmoLift_TypeId = liftType;
        }
    };

    CharacterLevel characters;
    LevelContainer* levelContainer = nullptr;
    AIManager* ai = nullptr;
    EdCreationContext context{1, 0, 0};
    RyGScene renderScene{};
    RySpecial render{};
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

// The whole climbing level in one: a ".giz" file with a ledge chain, a
// ladder, a rope grapple point and a lift, read by the gizmo loader over the
// physics scene and the level's AI; the AI graph gets the ledge spline, the
// ladder's route and the lift's moving cell; a player jumps, grabs the
// ledge, shuffles to its end and climbs up, climbs the ladder, catches the
// rope and jumps off it; an AI put on the ledge hangs there; and the lift
// carries a character on its platform.
constexpr GizmoTypeTableRow kLevelTypes[] = {{RegisterTestA, nullptr},   {Lift_Register, nullptr},
                                             {Ledge_Register, nullptr},   {Ladder_Register, nullptr},
                                             {Grapple_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kLevelLedge = 2, kLevelLadder = 3;
constexpr float kClimbDt = 0.1f;
constexpr int32_t kLevelSlot = 5;

std::string Fixed16(const std::string& text)
{
    std::string r = text;
    r.resize(16, '\0');
    return r;
}

Giz& Common(Giz& g, const std::string& name, float x, float y, float z)
{
    return g.str(name).vec(x, y, z).u8(1).u8(0).i32(0).u8(0);
}

std::string ClimbingLevel()
{
    Giz ledges;
    ledges.i32(7).i32(2);
    Common(ledges.u16(0).u8('4').str("").str("ledge_b").u8(0).str(""), "ledge_a", 0.0f, 2.0f, 0.0f);
    Common(ledges.u16(0).u8('4').str("ledge_a").str("").u8(LedgeFlag_StopAtEnd).str(""), "ledge_b", 0.3048f, 2.0f,
           0.0f);
    Giz ladders;
    ladders.i32(3).i32(1);
    Common(ladders.raw(Fixed16("ladder").data(), 16).raw(Fixed16("default").data(), 16).vec(0, 0, 0).u16(0).u8(20).u8(1),
           "ladder", 5.0f, 0.0f, 0.0f);
    Giz grapples;
    grapples.i32(4).i32(1).raw(Fixed16("rope").data(), 16).vec(10.0f, 10.0f, 0.0f).u16(0).f32(0.5f).u8(1).f32(4.0f);
    Giz lifts;
    lifts.i32(4).i32(1);
    Common(lifts.u16(0).u8(10), "hoist", 2.0f, 0.0f, -3.0f);
    Giz file;
    file.i32(11).section("Ledge", ledges).section("Ladder", ladders).section("Grapple", grapples);
    file.section("Lift", lifts).i32(0).u8(0);
    return file.bytes;
}

class ClimbingLevelTest : public LiftRideTest {
protected:
    const GizmoTypeTableRow* Types() const override { return kLevelTypes; }
    void SetUp() override
    {
        keptHangIds_ = gLedgeHangIds;
        keptClimbIds_ = gLadderClimbIds;
        keptFixed_ = gFixedActions;
        keptGrappleIds_ = gGrappleHangIds;
        keptTypeIds_[0] = GizmoLedge_TypeId;
        keptTypeIds_[1] = GizmoLadder_TypeId;
        keptTypeIds_[2] = GizmoGrapple_TypeId;
        Ladder_InitDefault();
        LiftRideTest::SetUp();
        // The ground 8 below every hook.
        gGrappleHangIds = GrappleHangIds{};
        gGrappleHangIds.grappleAction = 68;
        gGrappleHangIds.grappleCatchAction = 99;
        gGrappleHangIds.jumpAction = 0;
        gGrappleHangIds.glideAction = 75;
        GrappleCharacter_InstallHooks();
        gLedgeHangIds = LedgeHangIds{};
        gLadderClimbIds = LadderClimbIds{};
        LedgeCharacter_InstallHooks();
        LadderCharacter_InstallHooks();
        gFixedActions.jump = 0;
        AINavLinkFlags_Reset();
        for (const auto& [flag, bit] : {std::pair{"Jump", 1u}, {"Grapple", 16u}, {"WhipSwing", 32u}, {"Climb", 64u},
                                        {"LedgeMove", 128u}})
            AINavLinkFlags_Register(flag, flag, bit);
        gLevelEditor.slots[kLevelSlot].container = levelContainer;
        ai->sceneIndex = kLevelSlot;

        params.airGravity = -10.0f;
        entry.params = &params;
        entry.bottom = 0.0f;
        entry.top = 0.9f;
        entry.radius = 0.3f;
        player = MakeClimber(kCharPlayerControlled);
        player->typeBlock.control = &pad;
    }
    void TearDown() override
    {
        LedgeCharacter_Clear();
        LadderCharacter_Clear();
        GrappleCharacter_Clear();
        gLevelEditor.slots[kLevelSlot].container = nullptr;
        LiftRideTest::TearDown();
        gLedgeHangIds = keptHangIds_;
        gLadderClimbIds = keptClimbIds_;
        gFixedActions = keptFixed_;
        gGrappleHangIds = keptGrappleIds_;
        GizmoLedge_TypeId = keptTypeIds_[0];
        GizmoLadder_TypeId = keptTypeIds_[1];
        GizmoGrapple_TypeId = keptTypeIds_[2];
        GizmoLadder_SetTypes(nullptr);
    }
    std::unique_ptr<CharacterInstance> MakeClimber(uint32_t extraFlags)
    {
        auto c = std::make_unique<CharacterInstance>();
        c->entry = &entry;
        c->scale = 1.0f;
        c->stateFlags = kCharInUse | kCharActive | extraFlags;
        c->typeBlock.action.id = -1;
        c->boxMax[1] = 0.9f;
        return c;
    }
    void Put(float x, float y, float z)
    {
        CharacterInstance* c = player.get();
        c->position[0] = x;
        c->position[1] = y;
        c->position[2] = z;
        c->centre[0] = x;
        c->centre[1] = y + 0.45f;
        c->centre[2] = z;
    }
    void Step(CharacterInstance* who = nullptr)
    {
        who = who ? who : player.get();
        LedgeCharacter_Step(&world, who, 0, kClimbDt);
        LadderCharacter_Step(&world, who, 0, kClimbDt);
        if (Character_IsPlayerControlled(who))
            Character_GrappleStep(&world, who, 0, false, kClimbDt);
    }
    void Move(uint32_t (*handler)(CharacterInstance*, uint16_t, GamePadState*, float, float*))
    {
        float rates[3] = {};
        CharacterInstance* c = player.get();
        handler(c, 0, &pad, 0.0f, rates);
        for (int32_t i = 0; i < 3; ++i)
            c->position[i] += c->desiredVelocity[i] * kClimbDt;
        Put(c->position[0], c->position[1], c->position[2]);
    }
    // The platform of the loaded lift: the driven slab of the ride tests.
    void GivePlatform(GizmoLift* loaded)
    {
        platformObject = std::make_unique<RigidObject>(&context, DrawnPlatform(), 0);
        const KineMatrix pose = CharacterLevel::KineIdentityAt(loaded->position[0], 0.05f, loaded->position[2]);
        RigidBody* body = kinetest::MakeBoxBody(KineVec(0.4f, 0.05f, 0.4f, 0), pose, 5.0f);
        body->flags |= BODY_NO_RESPONSE;
        platformObject->body = body;
        characters.scene->AddEntity(body);
        platform = std::make_unique<KuboSpecial>(platformObject.get());
        lift = loaded;
        lift->parts[0] = platform.get();
        lift->Reset(&world);
    }
    static std::vector<ConvexEdge*> Links(const ConvexNode* from, const ConvexNode* to)
    {
        std::vector<ConvexEdge*> out;
        for (ConvexEdge* e = from->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            if (e->Kind() != kConvexEdge && e->destination == to)
                out.push_back(e);
        return out;
    }

    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> player;

private:
    LedgeHangIds keptHangIds_;
    LadderClimbIds keptClimbIds_;
    FixedActionIds keptFixed_;
    GrappleHangIds keptGrappleIds_;
    int32_t keptTypeIds_[3] = {-1, -1, -1};
};

TEST_F(ClimbingLevelTest, OneLevelFileOfLedgesALadderARopeAndALiftClimbedRiddenAndMapped)
{
    // The navigation graph the level's AI builds on.
    auto* graph = new ConvexGraph;
    ai->graphs.Append(graph);
    ConvexNode* underLedge = FlatCell(-2.0f, -2.0f, 3.0f, 4.0f, 1.2f);
    ConvexNode* ladderFoot = FlatCell(4.0f, -2.0f, 2.0f, 2.0f, 0.0f);
    ConvexNode* ladderTop = FlatCell(4.5f, 0.1f, 0.9f, 0.9f, 1.524f);
    ConvexNode* besideLift = FlatCell(2.5f, -3.5f, 1.0f, 1.0f, 0.0f);
    for (ConvexNode* n : {underLedge, ladderFoot, ladderTop, besideLift})
        graph->AddNode(n);

    ASSERT_TRUE(LoadGizBytes(ClimbingLevel()));
    GizmoSys_LoadProgress(sys, &world, nullptr); // the level start
    auto* a = dynamic_cast<GizmoLedge*>(GizmoSys_GetManager(sys, kLevelLedge)->gizmos.First());
    ASSERT_NE(a, nullptr);
    GizmoLedge* b = a->endNeighbour;
    ASSERT_NE(b, nullptr);
    auto* ladder = dynamic_cast<GizmoLadder*>(GizmoSys_GetManager(sys, kLevelLadder)->gizmos.First());
    ASSERT_NE(ladder, nullptr);
    GizmoGrapple* rope = dynamic_cast<GizmoGrapple*>(GizmoGrapple_Manager(&world)->gizmos.First());
    ASSERT_NE(rope, nullptr);
    ASSERT_TRUE(rope->HasRope());
    auto* loadedLift = dynamic_cast<GizmoLift*>(GizmoSys_GetManager(sys, kTypeLift)->gizmos.First());
    ASSERT_NE(loadedLift, nullptr);
    EXPECT_STREQ(loadedLift->name, "hoist");
    EXPECT_EQ(loadedLift->height, 10);
    GivePlatform(loadedLift);

    // The AI graph: the ledge chain's spline, the ladder's two locators, the lift's moving cell.
    AIWorld_SetUpGraph(ai);
    std::vector<ConvexNode*> splines;
    for (ConvexNode* n : ai->codeMadeNodes)
        if (n->attributes & kAISplineNode)
            splines.push_back(n);
    ASSERT_FALSE(splines.empty());
    NodeGroup* ledgeNodes = AIManager_FindNodeGroup(ai, "AllLedgeNodes");
    ASSERT_NE(ledgeNodes, nullptr);
    EXPECT_EQ(ledgeNodes->nodes.size(), splines.size());
    bool climbUp = false;
    for (ConvexNode* spline : splines)
        climbUp = climbUp || !Links(underLedge, spline).empty();
    EXPECT_TRUE(climbUp) << "a climb from the ground under the ledge";
    int32_t ladderLinks = 0;
    for (AIConvexLocatorLink* l = ai->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l))
        ladderLinks += l->data == GizmoAIGraph_OwnerId(ladder) ? 1 : 0;
    EXPECT_EQ(ladderLinks, 2) << "up and down the ladder";
    ASSERT_EQ(graph->dynamicNodes.size(), 1u);
    EXPECT_FALSE(Links(graph->dynamicNodes[0], besideLift).empty()) << "off the lift onto the ground";

    // The player jumps up at the ledge and grabs it on the way down.
    Game_FrameTime = kClimbDt;
    CharacterInstance* c = player.get();
    Put(0.1f, 1.2f, 0.3f);
    c->typeBlock.action.id = 0;
    c->typeBlock.action.timer = 0.3f;
    c->velocity[1] = 1.0f;
    Step();
    EXPECT_EQ(c->typeBlock.action.id, 0); // still rising
    c->velocity[1] = -1.0f;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 87);
    // It shuffles to the end of the chain and climbs up.
    pad.stickMagnitude = 1.0f;
    c->controlYaw = uint16_t(c->facingYaw + 0xC000);
    for (int i = 0; i < 20; ++i) {
        Step();
        Move(LedgeAction_MoveCharacter);
    }
    ASSERT_EQ(Gizmo_AsBase(c->actionGizmo), b);
    pad.stickMagnitude = 0.0f;
    pad.requested = gLedgeHangIds.climbUpButton;
    Step();
    EXPECT_EQ(c->typeBlock.action.id, 0);
    EXPECT_GT(c->velocity[1], 0.0f);
    pad.requested = 0;

    // At the foot of the ladder it climbs it and steps off the top.
    Character_SetAction(&c->typeBlock.action, -1);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    Put(5.0f, 0.0f, -0.3f);
    c->facingYaw = 0;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 115);
    pad.stickMagnitude = 1.0f;
    pad.stickAngle = 0;
    for (int i = 0; i < 40 && c->typeBlock.action.id == 115; ++i) {
        Step();
        if (c->typeBlock.action.id == 115)
            Move(LadderAction_MoveCharacter);
    }
    EXPECT_EQ(c->typeBlock.action.id, 0);
    EXPECT_NE(c->typeBlock.action.flags & kLadderOffTheTop, 0u);
    pad.stickMagnitude = 0.0f;

    // Falling past the rope it catches it, then leaves it by jumping.
    c->typeBlock.action.timer = 0.5f;
    c->velocity[1] = -1.0f;
    Put(rope->hookPoint[0] + 0.1f, rope->ropeTop[1] - 1.9f, rope->hookPoint[2]);
    c->topPoint[0] = c->position[0];
    c->topPoint[1] = c->position[1] + 0.9f;
    c->topPoint[2] = c->position[2];
    c->controlYaw = 0;
    Step();
    ASSERT_EQ(c->typeBlock.action.id, 68);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), rope);
    pad.requested = gGrappleHangIds.climbUpButton;
    Step();
    EXPECT_EQ(c->typeBlock.action.id, 0);
    pad.requested = 0;

    // An AI character a script puts on the ledge stays hanging there.
    std::unique_ptr<CharacterInstance> hanger = MakeClimber(0);
    const float grab[3] = {0.0f, 2.0f, 0.0f};
    Ledge_PlaceAtGrab(hanger.get(), a, grab, 0);
    for (int i = 0; i < 5; ++i)
        Step(hanger.get());
    EXPECT_EQ(hanger->typeBlock.action.id, 87);
    EXPECT_EQ(Gizmo_AsBase(hanger->actionGizmo), a);
    LedgeCharacter_Clear(); // before the records go

    // The lift carries a character standing on its platform up with it.
    Game_FrameTime = kDt;
    CharacterInstance* rider = characters.Walker(2.0f, 1.2f, -3.0f);
    lift->SetActive(0);
    for (int i = 0; i < 30; ++i)
        Frame(rider);
    ASSERT_TRUE(rider->onGround);
    ASSERT_EQ(rider->standingOnBody, platformObject->body);
    const float stand = rider->position[1] - PlatformTop();
    lift->SetActive(1);
    for (int i = 0; i < 90; ++i) {
        Frame(rider);
        ASSERT_TRUE(rider->onGround) << i;
        ASSERT_NEAR(rider->position[1] - PlatformTop(), stand, 0.03f) << i;
    }
    EXPECT_NEAR(lift->offset, 0.9144f, 1e-4f);
}

} // namespace
