// Gizmo types on the real game animation sets: a level's gizmo file read by
// the real loader gives each gizmo a set in the level's animation system,
// over the level's own specials, which the animation system then plays by
// the type's own rules.

#include "game/gizmos/GizmoGameAnims.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharActionRoutines.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/CharControl.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/UseTargets.h"
#include "game/extras/Extras.h"
#include "game/gizmos/GizmoUse.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/basics/GameRandom.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/characters/CharacterServices.h"
#include "game/actions/Bolts.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/scene/SceneObject.h"
#include "game/levels/Terrain.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/SpellItCasterTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GameClockTestSupport_test.h"
#include "game/characters/CharacterGizmoTarget.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/locomote/LocomoteBodies.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialsTestSupport_test.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>
#include <string>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kBoundTypes[] = {
    {GizSwitch_Register, nullptr}, {GizmoDig_RegisterType, nullptr}, {GizLocomote_Register, nullptr},
    {GizSpellIt_Register, nullptr},  {GizBuildit_Register, nullptr}, {GizObstacle_Register, nullptr},
    {PushBlocks_Register, nullptr},  {RySpecial_Register, nullptr}, {nullptr, nullptr}};

// The level's specials and animation system, with the types bound to them.
class GizmoGameAnimsTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kBoundTypes; }
    void SetUp() override
    {
        savedSpecials_ = gSpecialHooks;
        savedSwitchType_ = gGizSwitchType;
        savedDigType_ = GizmoDig_TypeId;
        savedLocomoteType_ = gGizmoLocomoteType;
        savedSpellItType_ = gGizmoSpellItType;
        savedBuildIt_ = gGizmoBuildIt;
        savedBuildItType_ = GizmoBuildIt_TypeId;
        savedObstacle_ = gGizmoObstacle;
        savedObstacleType_ = GizmoObstacle_TypeId;
        savedPushblockType_ = gGizmoPushblockType;
        savedSpecialType_ = gGizmoSpecialType;
        savedCharacters_ = gCharacterServices;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = &specials;
        GizmoFixture::SetUp();
        world.specialSystem = &specials;
        world.animSys = &animSys;
        gGizmoBuildIt = GizmoBuildItHooks{};
        gGizmoObstacle = GizmoObstacleHooks{};
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the gizmos let go of their sets first
        world.animSys = nullptr;
        world.specialSystem = nullptr;
        SpecialSystem_DeleteAll(&specials);
        // Original rigid objects belong to their physics file, not to their special.
        for (SceneObject* object : rigidOriginals_)
            delete object;
        gSpecialHooks = savedSpecials_;
        gSpecialSceneClass = -1;
        gGizSwitchType = savedSwitchType_;
        GizmoDig_TypeId = savedDigType_;
        gGizmoLocomoteType = savedLocomoteType_;
        gGizmoSpellItType = savedSpellItType_;
        gGizmoBuildIt = savedBuildIt_;
        GizmoBuildIt_TypeId = savedBuildItType_;
        gGizmoObstacle = savedObstacle_;
        GizmoObstacle_TypeId = savedObstacleType_;
        gGizmoPushblockType = savedPushblockType_;
        gGizmoSpecialType = savedSpecialType_;
        gCharacterServices = savedCharacters_;
    }
    KuboSpecial* Named(const char* name, int32_t frames)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = frames;
        return SpecialSystem_CreateSpecial(&specials, object, 3);
    }
    // One game frame: the specials' animations step, then the animation
    // system and the gizmos run.
    void Frame()
    {
        for (KuboSpecial* s = specials.specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
            s->AdvanceAnim();
        GameAnimSys_Update(&animSys);
        GizmoSys_PostUpdate(sys, &world, 0.1f);
    }
    GizmoManager* Obstacles() { return GizmoSys_GetManager(sys, GizmoObstacle_TypeId); }
    GizmoManager* Switches() { return GizmoSys_GetManager(sys, gGizSwitchType); }
    GizmoManager* Spots() { return GizmoSys_GetManager(sys, GizmoDig_TypeId); }
    GizmoManager* SpellIts() { return GizmoSys_GetManager(sys, gGizmoSpellItType); }
    GizmoManager* Locomotes() { return GizmoSys_GetManager(sys, gGizmoLocomoteType); }
    // A level object without animation, placed at x.
    KuboSpecial* Still(const char* name, float x)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        KuboSpecial* s = SpecialSystem_CreateSpecial(&specials, object, 3);
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        s->SetMatrix(m);
        return s;
    }

    RigidObject* Rigid(const char* name)
    {
        RigidObject* object = specialtest::NewRigidObject(name);
        rigidOriginals_.push_back(object);
        return object;
    }

    SpecialSystem specials;
    GameAnimSys animSys;
    GameFrameTime frameTime_{1.0f}; // one animation frame per game frame

private:
    std::vector<SceneObject*> rigidOriginals_;
    SpecialHooks savedSpecials_;
    int32_t savedSwitchType_ = -1;
    int32_t savedDigType_ = -1;
    int32_t savedLocomoteType_ = -1;
    int32_t savedSpellItType_ = -1;
    GizmoBuildItHooks savedBuildIt_{};
    int32_t savedBuildItType_ = -1;
    GizmoObstacleHooks savedObstacle_{};
    int32_t savedObstacleType_ = -1;
    int32_t savedPushblockType_ = -1;
    int32_t savedSpecialType_ = -1;
    CharacterServices savedCharacters_;
};

// A version-5 switch section of one lever whose set names the objects given.
std::string SwitchFile(const char* name, float downFrame, float holdTime,
                       std::initializer_list<const char*> objects, const char* pullAnim = "")
{
    Giz body;
    body.u16(0).i8(3).i8(static_cast<int8_t>(objects.size()));
    int16_t extra = 40;
    for (const char* o : objects)
        body.str(o).f32(1).f32(1.0e9f).i32(0x0105).i16(extra++);
    body.str(pullAnim).f32(1.0f).f32(0.3f).f32(downFrame).f32(holdTime).u8(1).u8(0).u8(1);
    body.str("").str("").i8(1).i8(0).i8(0).i8(0); // returns
    body.str(name).vec(0, 0, 0).i32(0);           // the common record
    Giz section;
    section.i32(5).i32(1).raw(body.bytes.data(), body.bytes.size());
    Giz file;
    file.i32(3).section("GizSwitch", section).i32(0).u8(0);
    return file.bytes;
}

TEST_F(GizmoGameAnimsTest, ALeverReadFromTheLevelFileAnimatesTheLevelsOwnObjects)
{
    KuboSpecial* handle = Named("lever_handle", 30);
    KuboSpecial* base = Named("lever_base", 12);
    ASSERT_TRUE(LoadGizBytes(SwitchFile("lever", 0.0f, 0.0f, {"lever_handle", "no_such_part", "lever_base"})));
    ASSERT_EQ(Switches()->gizmos.count, 1u);
    auto* sw = static_cast<GizSwitch*>(Switches()->gizmos.First());

    // A set of the level's system, over the named specials, each put at the
    // list's head: the last the file names first (its writer puts the last first).
    GameAnimSet* set = sw->animSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->system, &animSys);
    EXPECT_EQ(animSys.allSets.count, 1);
    ASSERT_EQ(set->objectCount, 2);
    GameAnimObj* first = set->objects;
    GameAnimObj* second = first->next;
    EXPECT_EQ(first->special, base);
    EXPECT_EQ(second->special, handle);
    EXPECT_EQ(second->endFrame, 30.0f); // the file's range clamped to the animation
    EXPECT_EQ(first->endFrame, 12.0f);
    EXPECT_EQ(second->flags & 0xFFFFu, 0x0105u);
    int16_t extra = 0;
    std::memcpy(&extra, first->userData, sizeof extra);
    EXPECT_EQ(extra, 42);
    std::memcpy(&extra, second->userData, sizeof extra);
    EXPECT_EQ(extra, 40);
    // The part the level lacks is reported with the type; the file still reads whole.
    EXPECT_NE(std::strstr(sys->errorText, "no_such_part"), nullptr);
    EXPECT_NE(std::strstr(sys->errorText, "GizSwitch"), nullptr);
    EXPECT_EQ(sw->objects.size(), 3u);

    // Hidden and shown with the switch.
    sw->SetVisible(0);
    EXPECT_FALSE(handle->object->IsVisible());
    sw->SetVisible(1);
    EXPECT_TRUE(handle->object->IsVisible());
}

TEST_F(GizmoGameAnimsTest, APulledLeverPlaysDownHoldsAndReturnsByItsDownFrame)
{
    struct Case {
        const char* what;
        float downFrame;
        float downAt;   // the handle's frame once the switch is down
        float returnAt; // and once it is back at its start
    };
    const Case cases[] = {
        {"whole animation", 0.0f, 30.0f, 1.0f},
        {"down at frame 10, the rest brings it back", 10.0f, 10.0f, 1.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "handle" + std::to_string(n++);
        KuboSpecial* handle = Named(name.c_str(), 30);
        ASSERT_TRUE(LoadGizBytes(SwitchFile("lever", c.downFrame, 0.3f, {name.c_str()})));
        auto* sw = static_cast<GizSwitch*>(Switches()->gizmos.Last());
        ASSERT_NE(sw->animSet, nullptr);
        sw->Reset(&world);
        ASSERT_EQ(sw->state, kSwitchReady);

        sw->switchFlags |= kSwitchHeld;
        GizSwitch_SetState(sw, kSwitchMovingDown);
        EXPECT_TRUE(sw->animSet->updatingNode != nullptr);
        int frames = 0;
        while (sw->state == kSwitchMovingDown && frames++ < 200)
            Frame();
        ASSERT_EQ(sw->state, kSwitchHeldDown);
        EXPECT_EQ(handle->GetAnimTime(), c.downAt);
        EXPECT_EQ(sw->GetOutput(0, 0), 1u);

        frames = 0;
        while (sw->state != kSwitchReady && frames++ < 200)
            Frame();
        ASSERT_EQ(sw->state, kSwitchReady);
        EXPECT_EQ(handle->GetAnimTime(), c.returnAt);
        EXPECT_EQ(sw->animSet->state, kGameAnimAtStart);
        EXPECT_EQ(sw->switchFlags & (kSwitchHeld | kSwitchDown), 0u);
        if (c.downFrame > 0.0f) {
            EXPECT_GT(frames, 20); // it played the rest of the way through
        }
    }
}

// A version-35 obstacle section of one automatic obstacle (kind 0) over the objects given.
std::string ObstacleFile(const char* name, std::initializer_list<const char*> objects)
{
    Giz body;
    body.vec(0, 0, 0).f32(0.0f).f32(1.0f).vec(0.1f, 0.1f, 0.1f).i16(0); // trigger, hold, radius, box
    body.i32(0).i32(0).i8(1).i8(0);                                     // flags, game flags, mode 1, kind 0
    body.f32(0).f32(0).f32(0).f32(1.0f).f32(0).i8(-1);                  // weight, push, shake, scale, camera, filter
    body.u8(3).u8(static_cast<uint8_t>(objects.size()));
    for (const char* o : objects)
        body.str(o).f32(1).f32(1.0e9f).u16(0).i16(0);
    body.f32(1.0f).f32(1.0f).f32(0.0f); // speeds, stud frame
    body.i8(0).i32(0).i16(0).i16(0).vec(0, 1, 0).f32(1.75f).i16(0); // stud label, value, offset, spread, step
    body.str("").str("").str("").i16(0).i16(0).str("").i8(0).i8(0).i8(0).str("");
    body.str(name).vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0); // the common record
    Giz section;
    section.i8(35).i16(1).raw(body.bytes.data(), body.bytes.size()); // this type's short header
    Giz file;
    file.i32(3).section("GizObstacle", section).i32(0).u8(0);
    return file.bytes;
}

// The obstacle's set is the level's, over the objects its file names, and the
// per-frame machine plays them: an automatic obstacle runs to its end.
TEST_F(GizmoGameAnimsTest, AnObstacleReadFromTheLevelFilePlaysTheLevelsOwnObjects)
{
    KuboSpecial* gate = Named("gate", 20);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("gate_obstacle", {"gate", "no_such_gate"})));
    ASSERT_EQ(Obstacles()->gizmos.count, 1u);
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    GameAnimSet* set = o->animSetPtr;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->system, &animSys);
    ASSERT_EQ(set->objectCount, 1);
    EXPECT_EQ(set->objects->special, gate);
    EXPECT_NE(std::strstr(sys->errorText, "no_such_gate"), nullptr);
    EXPECT_NE(std::strstr(sys->errorText, "GizObstacle"), nullptr);

    o->Reset(&world);
    ASSERT_EQ(set->state, kGameAnimAtStart);
    int frames = 0;
    while (set->state != kGameAnimAtEnd && frames++ < 200)
        Frame();
    EXPECT_EQ(set->state, kGameAnimAtEnd);
    EXPECT_EQ(gate->GetAnimTime(), 20.0f);

    // The duration is the frame range at the objects' own speed; a standing set has none.
    gate->SetAnimSpeed(0.5f);
    const float range = GameAnimSet_GetEndFrame(set) - GameAnimSet_GetStartFrame(set);
    EXPECT_GT(range, 0.0f);
    EXPECT_FLOAT_EQ(GizmoObstacle_GetAnimDuration(o), range / (0.5f * 60.0f));
    gate->SetAnimSpeed(0.001f);
    EXPECT_EQ(GizmoObstacle_GetAnimDuration(o), 0.0f);

    // Held, the objects stop looping; let go, they loop again.
    GizmoObstacle_SetHeld(o, 1);
    EXPECT_TRUE(o->stateFlags & 0x40);
    EXPECT_EQ(gate->IsAnimFlag27(), 0);
    GizmoObstacle_SetHeld(o, 0);
    EXPECT_FALSE(o->stateFlags & 0x40);
    EXPECT_EQ(gate->IsAnimFlag27(), 1);

    // The render flag is the objects' kept bit.
    o->SetRenderFlag(1);
    EXPECT_TRUE(gate->object->drawn.zoneWord & kSceneObjectKept);
    o->SetRenderFlag(0);
    EXPECT_FALSE(gate->object->drawn.zoneWord & kSceneObjectKept);
}

// An obstacle whose objects are bodies of the level knows them by their
// bodies: a bolt that hit one of them hits the obstacle, another body does not.
TEST_F(GizmoGameAnimsTest, ABoltThatHitAnObstaclesBodyHitsTheObstacle)
{
    const int32_t savedRigid = gSpecialRigidClass;
    gSpecialRigidClass = 1;
    RigidObject* gateObject = Rigid("gate");
    SpecialSystem_CreateSpecial(&specials, gateObject, 1);
    RigidObject* wallObject = Rigid("wall");
    SpecialSystem_CreateSpecial(&specials, wallObject, 1);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("gate_obstacle", {"gate"})));
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(o, nullptr);
    o->Reset(&world);
    EXPECT_FALSE(o->runtimeFlags & 0x200) << "without a physics scene the level has no bodies";
    alignas(8) static uint8_t scene[16];
    world.physicsScene = reinterpret_cast<KineScene*>(scene);
    o->Reset(&world);
    world.physicsScene = nullptr;
    ASSERT_TRUE(o->runtimeFlags & 0x200);
    o->obstacleFlags |= 0x800; // a hit triggers it

    BoltType type;
    Bolt bolt{};
    bolt.type = &type;
    bolt.hitObject = reinterpret_cast<intptr_t>(static_cast<Entity*>(wallObject->body));
    EXPECT_EQ(Obstacles()->BoltHit(&world, &bolt, 0), 0u);
    EXPECT_FALSE(o->stateFlags & 0x10);
    bolt.hitObject = reinterpret_cast<intptr_t>(static_cast<Entity*>(gateObject->body));
    EXPECT_EQ(Obstacles()->BoltHit(&world, &bolt, 0), 1u);
    EXPECT_TRUE(o->stateFlags & 0x10);
    bolt.hitObject = -1;
    EXPECT_EQ(Obstacles()->BoltHit(&world, &bolt, 0), 0u) << "a bolt that hit no body";

    // A fixed body is never named by a hit: the obstacle keeps none and meets bolts by its sphere.
    gateObject->body->motion = MOTION_FIXED;
    world.physicsScene = reinterpret_cast<KineScene*>(scene);
    o->Reset(&world);
    world.physicsScene = nullptr;
    EXPECT_FALSE(o->runtimeFlags & 0x200);
    gSpecialRigidClass = savedRigid;
}

// Reset gives each object that is a moving body of the level its body's id; an object flagged 0x1 never
// gets one, and without a physics scene none has one.
TEST_F(GizmoGameAnimsTest, ResetGivesTheObstaclesObjectsTheIdsOfTheirBodies)
{
    const int32_t savedRigid = gSpecialRigidClass;
    gSpecialRigidClass = 1;
    RigidObject* left = Rigid("left");
    SpecialSystem_CreateSpecial(&specials, left, 1);
    RigidObject* right = Rigid("right");
    SpecialSystem_CreateSpecial(&specials, right, 1);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("doors", {"left", "right"})));
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->objects.size(), 2u);
    o->objects[0].recordFlags = 0x4;
    o->objects[1].recordFlags = 0x1 | 0x2;
    const int32_t leftId = Gizmo_BodyWord(left->body), rightId = Gizmo_BodyWord(right->body);
    o->Reset(&world);
    EXPECT_EQ(o->runtimeFlags & (0x200 | 0x2000 | 0x400), 0x400u);
    EXPECT_EQ(GizmoObstacle_FindObject(o, leftId), nullptr) << "no ids without a physics scene";

    alignas(8) static uint8_t scene[16];
    world.physicsScene = reinterpret_cast<KineScene*>(scene);
    o->Reset(&world);
    world.physicsScene = nullptr;
    EXPECT_EQ(o->runtimeFlags & (0x200 | 0x2000 | 0x400), 0x200u | 0x2000u | 0x400u);
    EXPECT_EQ(o->objects[0].engineId, leftId);
    EXPECT_EQ(GizmoObstacle_FindObject(o, leftId), &o->objects[0]);
    EXPECT_EQ(o->objects[1].engineId, -1);
    EXPECT_EQ(GizmoObstacle_FindObject(o, rightId), nullptr);
    EXPECT_EQ(GizmoObstacle_FindObject(o, -1), nullptr);

    // A hit-triggered obstacle with bodies is hit through them only: its sphere is moot.
    o->obstacleFlags |= 0x800;
    o->centre[0] = o->centre[1] = o->centre[2] = 0.0f;
    o->radius = 0.5f;
    const float origin[3] = {0.0f, 0.0f, -5.0f}, aim[3] = {0.0f, 0.0f, 1.0f};
    const float hit[3] = {0.0f, 0.0f, 5.0f}, miss[3] = {0.0f, 0.6f, 5.0f};
    EXPECT_EQ(GizmoObstacle_IsPointInside(o, origin, aim, miss, leftId), 1);
    EXPECT_EQ(GizmoObstacle_IsPointInside(o, origin, aim, miss, rightId), 0);
    EXPECT_EQ(GizmoObstacle_IsPointInside(o, origin, aim, hit, -1), 0);
    gSpecialRigidClass = savedRigid;
}

// Moved to a point, an obstacle's objects keep their spread and their own
// turns: their average goes to the point.
TEST_F(GizmoGameAnimsTest, AnObstaclesObjectsAreMovedTogetherToAPoint)
{
    KuboSpecial* gate = Named("gate", 20);
    KuboSpecial* door = Named("door", 20);
    const float gateAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const float doorAt[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 2, 0, 1};
    gate->SetMatrix(gateAt);
    door->SetMatrix(doorAt);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("gate_obstacle", {"gate", "door"})));
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->animSetPtr->objectCount, 2);
    const float to[3] = {10.0f, 5.0f, -1.0f};
    o->MoveTo(to); // the average (2, 1, 0) goes to the point
    const std::vector<float> g(gate->GetMatrix(), gate->GetMatrix() + 16);
    const std::vector<float> d(door->GetMatrix(), door->GetMatrix() + 16);
    EXPECT_EQ(std::vector<float>(g.begin() + 12, g.begin() + 15), (std::vector<float>{9, 4, -1}));
    EXPECT_EQ(std::vector<float>(d.begin() + 12, d.begin() + 15), (std::vector<float>{11, 6, -1}));
    EXPECT_EQ(d[1], 1.0f); // its own turn kept
}

// An instance's copies of the root's objects follow its placement, turned about
// the root objects' average; each placement starts from the root objects' pose,
// so placing again lands in the same spot. Its trigger point keeps the root's
// offset from that average.
TEST_F(GizmoGameAnimsTest, AnInstanceFollowsItsPlacementFromTheRootsOrigin)
{
    KuboSpecial* left = Still("left", 0.0f);
    KuboSpecial* right = Still("right", 2.0f); // the average is (1, 0, 0)
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("pair_obstacle", {"left", "right"})));
    auto* root = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(root, nullptr);
    root->triggerPoint[0] = 3.0f; // 2 along x from the objects' average
    root->triggerPoint[1] = 0.5f;
    root->triggerPoint[2] = 0.0f;
    root->boxAngle = 0x100;
    const float at[3] = {10.0f, 0.0f, 20.0f};
    auto* g = static_cast<GizmoObstacle*>(
        GizmoManager::InstanceGizmo(Obstacles(), &world, root, at, 0, 0, 0, -1, 0, 0, 0));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->templateGizmo, root);
    ASSERT_NE(g->animSetPtr, nullptr);
    ASSERT_EQ(g->animSetPtr->objectCount, 2);
    for (GameAnimObj* obj = g->animSetPtr->objects; obj; obj = obj->next) {
        ASSERT_NE(obj->special, nullptr);
        EXPECT_NE(obj->special, left);
        EXPECT_NE(obj->special, right);
    }
    auto expectCopies = [&](const char* what, const float (&leftAt)[3], const float (&rightAt)[3]) {
        for (GameAnimObj* obj = g->animSetPtr->objects; obj; obj = obj->next) {
            const bool isLeft = obj->special->templateSpecial == left;
            const float* want = isLeft ? leftAt : rightAt;
            const float* m = obj->special->GetMatrix();
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m[12 + c], want[c], 1e-4f) << what << (isLeft ? ": left" : ": right") << " axis " << c;
        }
    };
    // Unturned, each copy keeps its offset from the average (1, 0, 0) around the placement.
    expectCopies("placed", {9, 0, 20}, {11, 0, 20});
    // A quarter turn takes +x to -z about the placement.
    g->SetAngleY(0x4000);
    expectCopies("turned", {10, 0, 21}, {10, 0, 19});
    g->SetAngleY(0x4000);
    expectCopies("turned again", {10, 0, 21}, {10, 0, 19});
    EXPECT_NEAR(g->triggerPoint[0], 10.0f, 1e-4f);
    EXPECT_NEAR(g->triggerPoint[1], 0.5f, 1e-4f);
    EXPECT_NEAR(g->triggerPoint[2], 18.0f, 1e-4f);
    EXPECT_EQ(g->boxAngle, 0x4100);
    g->SetAngleY(0);
    expectCopies("turned back", {9, 0, 20}, {11, 0, 20});
    EXPECT_EQ(left->GetMatrix()[12], 0.0f) << "the root's own objects stay";
    EXPECT_EQ(right->GetMatrix()[12], 2.0f) << "the root's own objects stay";
}

// The builder's preview draws the objects moved from their average to the
// placement, from their start pose or (for a piece shown with its characters
// at its end) their end pose.
TEST_F(GizmoGameAnimsTest, ThePreviewDrawsTheObjectsAroundThePlacement)
{
    KuboSpecial* left = Still("left", 0.0f);
    KuboSpecial* right = Still("right", 2.0f);
    const float leftAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    const float rightAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 1, 0, 1};
    left->SetMatrix(leftAt);
    right->SetMatrix(rightAt);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("pair_obstacle", {"left", "right"})));
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(o, nullptr);
    const float at[3] = {5.0f, 0.0f, -3.0f};
    // The start pose, with or without the piece's characters.
    for (bool withCharacters : {false, true}) {
        std::memset(left->object->drawn.cachedPosition, 0, sizeof left->object->drawn.cachedPosition);
        std::memset(right->object->drawn.cachedPosition, 0, sizeof right->object->drawn.cachedPosition);
        EXPECT_TRUE(GizmoObstacleManager_DrawAt(o, at, 0, 0, 0, 1.0f, 0x80FFFFFFu, withCharacters));
        const float* l = left->object->drawn.cachedPosition;
        const float* r = right->object->drawn.cachedPosition;
        EXPECT_EQ(std::vector<float>(l, l + 3), (std::vector<float>{4, 0, -3})) << withCharacters;
        EXPECT_EQ(std::vector<float>(r, r + 3), (std::vector<float>{6, 0, -3})) << withCharacters;
    }
    // Shown with its characters, a piece that ends its run is drawn from its end pose;
    // objects without an animation end where they stand.
    o->obstacleFlags = 0x1000000;
    std::memset(left->object->drawn.cachedPosition, 0, sizeof left->object->drawn.cachedPosition);
    std::memset(right->object->drawn.cachedPosition, 0, sizeof right->object->drawn.cachedPosition);
    EXPECT_TRUE(GizmoObstacleManager_DrawAt(o, at, 0, 0, 0, 1.0f, 0x80FFFFFFu, true));
    const float* l = left->object->drawn.cachedPosition;
    const float* r = right->object->drawn.cachedPosition;
    EXPECT_EQ(std::vector<float>(l, l + 3), (std::vector<float>{4, 0, -3})) << "end pose";
    EXPECT_EQ(std::vector<float>(r, r + 3), (std::vector<float>{6, 0, -3})) << "end pose";
    EXPECT_EQ(left->GetMatrix()[12], 0.0f) << "the preview leaves the objects where they stand";
    EXPECT_FALSE(GizmoObstacleManager_DrawAt(nullptr, at, 0, 0, 0, 1.0f, 0, false));
}

// An obstacle's objects become bricks that end where the objects stand: stacked
// below the highest or moved out around it.
TEST_F(GizmoGameAnimsTest, AnObstaclesObjectsBecomeBricksMovedOutOrStackedBelowTheirTargets)
{
    const float kHeights[3] = {1.0f, 2.0f, 4.0f};
    const char* const kNames[3] = {"brick0", "brick1", "brick2"};
    KuboSpecial* bricks[3];
    for (int i = 0; i < 3; ++i) {
        bricks[i] = Named(kNames[i], 20);
        const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), kHeights[i], 0, 1};
        bricks[i]->SetMatrix(at);
    }
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("wall", {kNames[0], kNames[1], kNames[2]})));
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->HasBuildPieces());

    GizBuildItArray* stacked = o->BuildPieces(&world, nullptr, 1);
    ASSERT_NE(stacked, nullptr);
    ASSERT_EQ(stacked->entries.size(), 3u);
    EXPECT_EQ(stacked->owner, o);
    for (int i = 0; i < 3; ++i) {
        const GizBuildItItem& b = stacked->entries[size_t(i)];
        ASSERT_NE(b.object, nullptr);
        EXPECT_EQ(b.object, bricks[i]);
        const float radius = bricks[i]->object->GetRadius();
        EXPECT_FLOAT_EQ(b.endMatrix[12], float(i));
        EXPECT_FLOAT_EQ(b.endMatrix[13], kHeights[i]);
        EXPECT_FLOAT_EQ(b.startMatrix[13], kHeights[i] - (4.0f + radius - 1.0f)) << "lowered by highest + radius - lowest";
        EXPECT_FLOAT_EQ(b.startMatrix[12], b.endMatrix[12]);
        EXPECT_EQ(std::memcmp(b.currentMatrix, b.startMatrix, sizeof b.startMatrix), 0);
    }

    Game_SetRandomSeed(7);
    GizBuildItArray* spread = o->BuildPieces(&world, stacked, 0);
    EXPECT_EQ(spread, stacked) << "a list of the same count is refilled";
    for (const GizBuildItItem& b : spread->entries) {
        const float dx = b.startMatrix[12] - b.endMatrix[12], dz = b.startMatrix[14] - b.endMatrix[14];
        const float d = std::sqrt(dx * dx + dz * dz);
        EXPECT_LE(d, 0.6f + 1e-5f);
        EXPECT_FLOAT_EQ(b.startMatrix[13], b.endMatrix[13]) << "moved out, not up";
        const float row = b.startMatrix[0] * b.startMatrix[0] + b.startMatrix[2] * b.startMatrix[2];
        EXPECT_NEAR(row, 1.0f, 1e-4f) << "turned about y only";
    }

    // An obstacle of two objects takes the list of three: it is released and made again.
    Named("brick3", 20);
    Named("brick4", 20);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("pair", {"brick3", "brick4"})));
    auto* pair = static_cast<GizmoObstacle*>(Obstacles()->gizmos.Last());
    ASSERT_NE(pair, o);
    GizBuildItArray* fewer = pair->BuildPieces(&world, spread, 0);
    ASSERT_NE(fewer, nullptr);
    EXPECT_EQ(fewer->entries.size(), 2u);
    delete fewer;
}

// The builder's preview of an obstacle piece draws the level's own objects,
// moved from where they stand to the placement.
TEST_F(GizmoGameAnimsTest, TheBuildersPreviewOfAnObstacleDrawsItsObjectsAtThePlacement)
{
    Named("gate", 20);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("gate_obstacle", {"gate"})));
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(o, nullptr);
    const float at[3] = {3.0f, 0.0f, 1.0f};
    EXPECT_TRUE(Gizmo_DrawPreview(Gizmo_Handle(o), at, 0, 0x4000, 0, 1.0f, int32_t(0x80FFFFFFu), 0));
    GameAnimSet* set = o->animSetPtr;
    o->animSetPtr = nullptr;
    EXPECT_FALSE(Gizmo_DrawPreview(Gizmo_Handle(o), at, 0, 0, 0, 1.0f, -1, 0)) << "nothing to draw without a set";
    o->animSetPtr = set;
}

// A version-1 construction section: the pieces and base plates named.
std::string LocomoteFile(std::initializer_list<const char*> pieces, const char* plate)
{
    Giz g;
    std::string name = "crane";
    name.resize(16, '\0');
    g.raw(name.data(), 16).vec(0, 0, 0);
    g.i8(3).i8(static_cast<int8_t>(pieces.size()));
    for (const char* p : pieces)
        g.str(p).f32(0).f32(0).i32(0);
    g.i8(3).i8(1).str(plate).f32(0).f32(0).i32(0);
    g.i8(3).i8(0); // no extra base plates
    for (size_t k = 0; k < pieces.size(); ++k)
        g.u16(static_cast<uint16_t>(10 + k));
    g.f32(4.0f).f32(5.0f).i8(-1).i16(0).i16(0);
    Giz body;
    body.u8(1).u16(1).raw(g.bytes.data(), g.bytes.size());
    Giz file;
    file.i32(11).section("GizLocomote", body).i32(0).u8(0);
    return file.bytes;
}

// A construction piece that blinks on its way back takes the obstacle gizmo
// linked to the same object with it; its box is that of its scene special.
TEST_F(GizmoGameAnimsTest, TheObstacleLinkedToAPiecesObjectBlinksWithItAndThePieceHasItsSpecialsBox)
{
    KuboSpecial* gate = Named("gate", 20);
    Still("plate", 5.0f);
    ASSERT_TRUE(LoadGizBytes(ObstacleFile("gate_obstacle", {"gate"})));
    ASSERT_TRUE(LoadGizBytes(LocomoteFile({"gate"}, "plate")));
    auto* o = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    ASSERT_NE(o, nullptr);
    auto* g = static_cast<GizmoLocomote*>(Locomotes()->gizmos.First());
    g->Reset(&world);
    ASSERT_EQ(g->PieceCount(), 1);
    LocomotePiece* piece = g->Piece(0);
    ASSERT_EQ(piece->special, gate);
    // Waiting to come back, the piece is hidden; once back it is shown.
    auto waitBack = [&](float timer) {
        piece->state = kLocoRespawnWait;
        piece->stateTimer = timer;
        GizmoLocomote_UpdatePieces(g, &world, 0.1f);
    };
    o->SetVisible(1);
    waitBack(0.0f);
    EXPECT_FALSE(gate->object->IsVisible());
    EXPECT_TRUE(o->flags & kGizmoVisible) << "not linked to the object";
    ObjectLink_AttachSpecial(o, gate, false);
    waitBack(0.0f);
    EXPECT_FALSE(o->flags & kGizmoVisible);
    waitBack(5.0f);
    EXPECT_TRUE(gate->object->IsVisible());
    EXPECT_TRUE(o->flags & kGizmoVisible);

    // The piece's box in its own frame is its scene special's extents; none without a special.
    float lo[3] = {}, hi[3] = {};
    EXPECT_FALSE(LocomoteSpecial_LocalBounds(gate, lo, hi));
    RyGScene scene{};
    RySpecial record{};
    record.extentA[0] = -1.0f, record.extentA[1] = 0.0f, record.extentA[2] = -0.5f;
    record.extentB[0] = 1.0f, record.extentB[1] = 2.0f, record.extentB[2] = 0.5f;
    gate->object->drawn.special = RyHSpecial{&scene, &record};
    ASSERT_TRUE(LocomoteSpecial_LocalBounds(gate, lo, hi));
    EXPECT_FLOAT_EQ(lo[0], -1.0f);
    EXPECT_FLOAT_EQ(hi[1], 2.0f);
    EXPECT_FLOAT_EQ(hi[2], 0.5f);
    gate->object->drawn.special = RyHSpecial{};
}

TEST_F(GizmoGameAnimsTest, ASwitchWithoutAnAnimationSystemHasNoSet)
{
    world.animSys = nullptr;
    Named("handle", 30);
    ASSERT_TRUE(LoadGizBytes(SwitchFile("lever", 0.0f, 0.0f, {"handle"})));
    auto* sw = static_cast<GizSwitch*>(Switches()->gizmos.First());
    EXPECT_EQ(sw->animSet, nullptr);
    EXPECT_EQ(sw->objects.size(), 1u);
    world.animSys = &animSys;
}

// A version-23 dig spot of the strokes given whose set names the objects given.
std::string DigFile(int8_t strokes, std::initializer_list<std::pair<const char*, int32_t>> objects)
{
    Giz body;
    body.vec(0, 0, 0).f32(1.0f).i32(0);
    body.i8(3).i8(static_cast<int8_t>(objects.size()));
    for (const auto& [name, flags] : objects)
        body.str(name).f32(1).f32(1.0e9f).i32(flags);
    body.f32(1.0f).str("").i8(0).i16(0).i16(0).i16(0).vec(0, 0, 0).f32(1.75f).str("").i8(strokes).i16(0);
    body.str("spot").vec(2, 0, 2).u8(1).u8(0).i32(0).u8(0); // the common record
    Giz section;
    section.i8(23).i16(1).raw(body.bytes.data(), body.bytes.size());
    Giz file;
    file.i32(11).section("GizDig", section).i32(0).u8(0);
    return file.bytes;
}

TEST_F(GizmoGameAnimsTest, ADugSpotMovesItsAnimatedObjectsAsPiecesAndEndsAtTheirEnd)
{
    KuboSpecial* mound = Named("mound", 24);
    KuboSpecial* loose = Named("loose", 24);
    KuboSpecial* kerb = Still("kerb", 0.0f); // a level object without animation
    ASSERT_TRUE(LoadGizBytes(DigFile(2, {{"mound", 0}, {"kerb", 0}, {"loose", 0x20}, {"gone", 0}})));
    ASSERT_EQ(Spots()->gizmos.count, 1u);
    auto* spot = static_cast<GizmoDig*>(Spots()->gizmos.First());
    GameAnimSet* set = spot->animSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->system, &animSys);
    ASSERT_EQ(set->objectCount, 3);
    EXPECT_EQ(set->objects->special, mound);
    EXPECT_EQ(set->objects->next->special, kerb);
    EXPECT_NE(std::strstr(sys->errorText, "gone"), nullptr);
    EXPECT_NE(std::strstr(sys->errorText, "GizDig"), nullptr);

    // The animated objects are the pieces; the one whose node is marked is refused for effects.
    // A piece's sphere is its drawn sphere, centre in its own frame; one not drawn has its
    // object's radius about its origin.
    static RyGScene drawnScene{};
    static RySpecial drawn{};
    drawn.instance = -1;
    drawn.sphereCentre[0] = 0.25f, drawn.sphereCentre[1] = 0.5f, drawn.sphereCentre[2] = -0.5f;
    drawn.sphereRadius = 0.75f;
    mound->object->drawn.special = RyHSpecial{&drawnScene, &drawn};
    spot->Reset(&world);
    mound->object->drawn.special = RyHSpecial{};
    ASSERT_EQ(spot->pieces.size(), 2u);
    EXPECT_EQ(spot->pieces[0].object, mound);
    EXPECT_EQ(std::vector<float>(spot->pieces[0].sphere, spot->pieces[0].sphere + 4),
              (std::vector<float>{0.25f, 0.5f, -0.5f, 0.75f}));
    EXPECT_EQ(std::vector<float>(spot->pieces[1].sphere, spot->pieces[1].sphere + 4),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(spot->pieces[0].refused);
    EXPECT_EQ(spot->pieces[1].object, loose);
    EXPECT_TRUE(spot->pieces[1].refused);
    EXPECT_EQ(spot->GetOutput(2, 0), 1u); // AtStart

    // Both strokes done: the pieces ease to their end and the set stops at its end frame.
    spot->strokesDone = 2;
    int frames = 0;
    while (!spot->GetOutput(0, 0) && frames++ < 100)
        Frame();
    EXPECT_EQ(spot->GetOutput(0, 0), 1u); // AtEnd
    EXPECT_EQ(mound->GetAnimTime(), 24.0f);
    EXPECT_EQ(loose->GetAnimTime(), 24.0f);
    EXPECT_FALSE(mound->IsAnimFlag24());

    // Put back to work, the set restarts at its start.
    spot->SetActive(0);
    spot->SetActive(1);
    EXPECT_EQ(mound->GetAnimTime(), 1.0f);
    EXPECT_EQ(spot->GetOutput(2, 0), 1u);
}

TEST_F(GizmoGameAnimsTest, AConstructionsPiecesAndPlatesAreTheLevelsObjectsInTheirPlaces)
{
    KuboSpecial* arm = Still("arm", 1.0f);
    KuboSpecial* hook = Still("hook", 2.0f);
    KuboSpecial* plate = Still("plate", 5.0f);
    ASSERT_TRUE(LoadGizBytes(LocomoteFile({"arm", "cab_missing", "hook"}, "plate")));
    ASSERT_EQ(Locomotes()->gizmos.count, 1u);
    auto* g = static_cast<GizmoLocomote*>(Locomotes()->gizmos.First());
    ASSERT_NE(g->pieceSet, nullptr);
    EXPECT_EQ(g->pieceSet->system, &animSys);
    EXPECT_EQ(animSys.allSets.count, 3); // pieces, plates, extra plates
    EXPECT_NE(std::strstr(sys->errorText, "cab_missing"), nullptr);
    EXPECT_NE(std::strstr(sys->errorText, "crane"), nullptr);

    // The pieces in file order, each placed where its level object stands.
    g->Reset(&world);
    ASSERT_EQ(g->PieceCount(), 2);
    EXPECT_EQ(g->Piece(0)->special, arm);
    EXPECT_EQ(g->Piece(1)->special, hook);
    EXPECT_EQ(g->Piece(0)->placeMatrix[12], 1.0f);
    EXPECT_EQ(g->Piece(1)->placeMatrix[12], 2.0f);
    ASSERT_EQ(g->plates.size(), 1u);
    EXPECT_EQ(g->plates[0]->special, plate);
    float m[16];
    LocomotePart_Matrix(g->Piece(1), m);
    EXPECT_EQ(m[12], 2.0f);

    // A clone's pieces are copies of the template's objects of its own.
    const float at[3] = {10.0f, 0.0f, 0.0f};
    auto* copy = static_cast<GizmoLocomote*>(Locomotes()->CloneGizmo(&world, g, at, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->PieceCount(), 2);
    EXPECT_NE(copy->Piece(0)->special, arm);
    ASSERT_NE(copy->Piece(0)->special, nullptr);
    EXPECT_EQ(copy->Piece(0)->special->templateSpecial, arm);
    EXPECT_EQ(copy->plates.size(), 1u);

    // Hidden and shown with the construction.
    g->SetVisible(0);
    EXPECT_FALSE(plate->object->IsVisible());
    g->SetVisible(1);
    EXPECT_TRUE(plate->object->IsVisible());
}

// The pieces' rigid bodies answer for them: mass, identity, wake, pose and pushes.
TEST_F(GizmoGameAnimsTest, AConstructionsRigidPiecesAreKnownAndMovedByTheirOwnBodies)
{
    const int32_t savedRigid = gSpecialRigidClass;
    gSpecialRigidClass = 1;
    RigidObject* armObject = Rigid("arm");
    RigidObject* hookObject = Rigid("hook");
    KuboSpecial* arm = SpecialSystem_CreateSpecial(&specials, armObject, 1);
    KuboSpecial* hook = SpecialSystem_CreateSpecial(&specials, hookObject, 1);
    Still("plate", 5.0f);
    ASSERT_TRUE(LoadGizBytes(LocomoteFile({"arm", "hook"}, "plate")));
    auto* g = static_cast<GizmoLocomote*>(Locomotes()->gizmos.First());
    g->Reset(&world);
    ASSERT_EQ(g->PieceCount(), 2);
    auto* armBody = static_cast<RigidBody*>(armObject->body);
    EXPECT_EQ(g->Piece(0)->body, armBody);
    EXPECT_FLOAT_EQ(g->Piece(0)->mass, 2.0f);

    // Each piece is found again by its engine object; a part without a body has none.
    EXPECT_NE(LocomoteSpecial_EngineObject(arm), LocomoteSpecial_EngineObject(hook));
    EXPECT_EQ(GizmoLocomote_FindPieceByEngineObject(g, LocomoteSpecial_EngineObject(hook)), g->Piece(1));
    EXPECT_EQ(LocomoteSpecial_EngineObject(g->plates[0]->special), -1);

    armBody->Sleep();
    EXPECT_TRUE(LocomoteBody_Asleep(armBody));
    const float push[3] = {0.0f, 4.0f, 0.0f}, at[3] = {0.0f, 0.0f, 0.0f};
    LocomoteBody_ApplyImpulse(armBody, push, at);
    EXPECT_FALSE(LocomoteBody_Asleep(armBody));
    EXPECT_FLOAT_EQ(armBody->state->velocity.y, 2.0f) << "impulse over the body's mass";
    LocomoteBody_ScaleLinearVelocity(armBody, 0.5f);
    EXPECT_FLOAT_EQ(armBody->state->velocity.y, 1.0f);
    LocomoteBody_ZeroVelocities(armBody);
    EXPECT_FLOAT_EQ(armBody->state->velocity.y, 0.0f);

    armBody->state->position = KineVec(1.0f, 2.0f, 3.0f, 1.0f);
    float pose[7];
    LocomoteBody_Pose(armBody, pose);
    EXPECT_FLOAT_EQ(pose[1], 2.0f);
    EXPECT_FLOAT_EQ(pose[6], armBody->state->orientation.w);

    EXPECT_TRUE(LocomoteBody_Simulated(armBody));
    arm->EnableObject(0);
    EXPECT_FALSE(LocomoteBody_Simulated(armBody)) << "a switched-off body is not simulated";
    arm->EnableObject(1);
    EXPECT_TRUE(LocomoteBody_Simulated(armBody));

    // Being used: the first player levitating one of its pieces.
    CharacterInstance* const keptPlayer = PlayerSlots[0];
    const int32_t keptAction = gLocomoteCaster.locomoteAction;
    gLocomoteCaster.locomoteAction = 128; // "Locomote"
    CharacterInstance player;
    PlayerSlots[0] = &player;
    player.typeBlock.action.object = g->Piece(1);
    EXPECT_EQ(g->GetOutput(7, 1), 0u) << "not in the Locomote action";
    player.typeBlock.action.id = static_cast<int16_t>(gLocomoteCaster.locomoteAction);
    EXPECT_EQ(g->GetOutput(7, 1), 1u);

    // A player whose use record holds the construction on a piece uses that piece only.
    player.typeBlock.action.id = -1;
    EXPECT_EQ(Player_FindUsingGizmo(kLocomoteUseKind, Gizmo_Handle(g), 1), nullptr);
    player.typeBlock.useLink.currentObject = Gizmo_Handle(g);
    player.typeBlock.useLink.currentInfo = kLocomoteUseKind | kUseInfoHasIndex | (1u << 16);
    EXPECT_EQ(Player_FindUsingGizmo(kLocomoteUseKind, Gizmo_Handle(g), 1), &player);
    EXPECT_EQ(Player_FindUsingGizmo(kLocomoteUseKind, Gizmo_Handle(g), 0), nullptr);
    player.typeBlock.useLink = UseLinkRecord{};


    // A piece put back pushes a character standing inside its sphere out of it.
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    CharacterInstance standing;
    standing.stateFlags = kCharStateMask;
    standing.position[0] = 1.0f;
    standing.halfWidth = 0.25f;
    for (int32_t k = 0; k < 3; ++k) {
        standing.boxMin[k] = standing.position[k] - 0.25f;
        standing.boxMax[k] = standing.position[k] + 0.25f;
    }
    gCharacterInstances = &standing;
    gCharacterCount = 1;
    LocomotePiece* back = g->Piece(0);
    back->state = kLocoRespawnWait;
    back->stateTimer = 5.0f; // blinked long enough
    GizmoLocomote_UpdatePieces(g, &world, 0.1f);
    EXPECT_EQ(back->state, kLocoIdle) << "put back loose at its spot";
    EXPECT_GT(standing.velocity[0], 0.0f) << "away from the spot";
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
    PlayerSlots[0] = keptPlayer;
    gLocomoteCaster.locomoteAction = keptAction;
    gSpecialRigidClass = savedRigid;
}

// A version-4 spell-it section whose pile names the objects given.
std::string SpellItFile(std::initializer_list<const char*> objects)
{
    Giz g;
    for (int k = 0; k < 5; ++k)
        g.vec(20, 0, 0);
    g.i8(3).i8(static_cast<int8_t>(objects.size()));
    for (const char* o : objects)
        g.str(o).f32(1).f32(1.0e9f).i32(0);
    g.f32(1).i16(0).i8(100).f32(1).f32(0);
    for (int k = 0; k < 9; ++k)
        g.f32(1.0f);
    g.i8(0).i16(0).i16(0).vec(0, 0, 0).f32(1.75f).i16(0x00F8).u8(1).i16(0).u8(0);
    g.str("bridge").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0); // the common record
    Giz body;
    body.u8(4).u16(1).raw(g.bytes.data(), g.bytes.size());
    Giz file;
    file.i32(11).section("GizSpellIt", body).i32(0).u8(0);
    return file.bytes;
}

TEST_F(GizmoGameAnimsTest, ASpellItsAnimatedObjectsArePiecesAndItsFinishShowsTheirEnd)
{
    KuboSpecial* plank = Named("plank", 10);
    KuboSpecial* rope = Named("rope", 16);
    KuboSpecial* post = Still("post", 3.0f);
    ASSERT_TRUE(LoadGizBytes(SpellItFile({"plank", "post", "rope", "nail_missing"})));
    ASSERT_EQ(SpellIts()->gizmos.count, 1u);
    auto* g = static_cast<GizmoSpellIt*>(SpellIts()->gizmos.First());
    ASSERT_NE(g->animSet, nullptr);
    EXPECT_EQ(g->animSet->system, &animSys);
    EXPECT_NE(std::strstr(sys->errorText, "nail_missing"), nullptr);
    EXPECT_NE(std::strstr(sys->errorText, "GizSpellIt"), nullptr);

    // The animated objects are the pieces, in the set's order.
    g->BuildPieces();
    ASSERT_EQ(g->PieceCount(), 2);
    EXPECT_EQ(g->pieces.First()->special, plank);
    EXPECT_EQ(CSListHeader<SpellItPiece>::Next(g->pieces.First())->special, rope);

    // Built: every object stands at its end frame and is shown.
    g->animSet->objects->special->SetVisible(0);
    g->FinishActions();
    EXPECT_EQ(plank->GetAnimTime(), 10.0f);
    EXPECT_EQ(rope->GetAnimTime(), 16.0f);
    EXPECT_TRUE(plank->object->IsVisible());
    EXPECT_TRUE(post->object->IsVisible());
}

// A version-14 build-it section of one pile whose set names the objects given.
std::string BuildItFile(uint16_t buildFlags, std::initializer_list<const char*> objects)
{
    Giz body;
    body.i8(3).i8(static_cast<int8_t>(objects.size()));
    for (const char* o : objects)
        body.str(o).f32(1).f32(1.0e9f).i32(0);
    body.str("").f32(1).f32(1).i16(5).i16(0).i8(1).i8(100).f32(1).f32(0).i8(0);
    body.i16(0).i16(0).vec(0, 0, 0).f32(1.75f).i16(static_cast<int16_t>(buildFlags)).i16(0).i8(0);
    body.str("pile").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0);
    Giz section;
    section.i8(14).i16(1).raw(body.bytes.data(), body.bytes.size());
    Giz file;
    file.i32(11).section("GizBuildit", section).i32(0).u8(0);
    return file.bytes;
}

TEST_F(GizmoGameAnimsTest, ABuildItPilesBricksAreItsAnimatedObjectsAndAPlacedOneRestsAtItsEnd)
{
    KuboSpecial* wall = Named("wall", 12);
    KuboSpecial* roof = Named("roof", 20);
    KuboSpecial* ground = Still("ground", 4.0f);
    ASSERT_TRUE(LoadGizBytes(BuildItFile(0x24, {"wall", "ground", "roof", "chimney_missing"})));
    GizmoManager* piles = GizmoSys_GetManager(sys, GizmoBuildIt_TypeId);
    ASSERT_NE(piles, nullptr);
    ASSERT_EQ(piles->gizmos.count, 1u);
    auto* p = static_cast<GizmoBuildIt*>(piles->gizmos.First());
    ASSERT_NE(p->animSet, nullptr);
    EXPECT_EQ(p->animSet->system, &animSys);
    EXPECT_NE(std::strstr(sys->errorText, "chimney_missing"), nullptr);
    EXPECT_NE(std::strstr(sys->errorText, "GizBuildit"), nullptr);

    // The animated objects are the bricks, in the set's order.
    ASSERT_EQ(p->Count(), 2);
    EXPECT_EQ(p->pieces->entries[0].object, wall);
    EXPECT_EQ(p->pieces->entries[1].object, roof);
    EXPECT_FLOAT_EQ(p->pieces->entries[1].endTime, 20.0f) << "the record's end, held to the animation";

    // Hiding the pile hides every object of its set.
    p->SetVisible(0);
    EXPECT_FALSE(wall->object->IsVisible());
    EXPECT_FALSE(ground->object->IsVisible());
    p->SetVisible(1);
    EXPECT_TRUE(ground->object->IsVisible());

    // Assembling: after one flight the first brick is placed at its end frame.
    p->assembling = 1;
    for (int32_t i = 0; i < 100 && p->placedCount == 0; ++i)
        Frame();
    ASSERT_EQ(p->placedCount, 1);
    EXPECT_FLOAT_EQ(wall->GetAnimTime(), 12.0f);
    EXPECT_TRUE(wall->object->IsVisible());
}

TEST_F(GizmoGameAnimsTest, ACauldronPileTakesEveryObjectOfItsSetWhereItStands)
{
    Named("wall", 12);
    KuboSpecial* ground = Still("ground", 4.0f);
    ASSERT_TRUE(LoadGizBytes(BuildItFile(0x64, {"wall", "ground"})));
    auto* p = static_cast<GizmoBuildIt*>(GizmoSys_GetManager(sys, GizmoBuildIt_TypeId)->gizmos.First());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 2) << "a still object is a brick too";
    EXPECT_EQ(p->pieces->entries[1].object, ground);
    EXPECT_FLOAT_EQ(p->pieces->entries[1].startMatrix[12], 4.0f) << "loose where it stands";
    EXPECT_FLOAT_EQ(p->pieces->entries[1].endMatrix[12], 4.0f);
}

} // namespace

// A character in the "Push" action facing a block of the level pushes it, and
// the block's position is its own special's: moving it moves the special.
TEST_F(GizmoGameAnimsTest, ACharacterPushesABlockAndTheBlockMovesItsOwnSpecial)
{
    KuboSpecial* crate = Still("crate", 0.0f);
    auto* m = GizmoPushblock_GetManager(&world);
    ASSERT_NE(m, nullptr);
    auto* b = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(m, &world, nullptr, 0, 0));
    b->special = crate;
    b->Reset(&world);
    ASSERT_EQ(b->placement, &crate->object->matrix[12]);
    // The object has no model record to give its box.
    for (int k = 0; k < 3; ++k) {
        b->boundsMin[k] = k == 1 ? 0.0f : -0.5f;
        b->boundsMax[k] = k == 1 ? 1.0f : 0.5f;
    }

    CharacterInstance c;
    c.typeBlock.action.id = 38; // "Push"
    c.facingYaw = 0;            // along +z
    c.position[2] = -0.9f;
    c.capsuleBottom = 0.0f;
    c.capsuleTop = 2.0f;
    c.scale = 1.0f;
    c.scaledRadius = 0.3f;
    crate->SetVisible(0);
    EXPECT_EQ(GizmoPushblock_TryPush(&world, &c), 0) << "a hidden block is not pushed";
    crate->SetVisible(1);
    EXPECT_EQ(GizmoPushblock_TryPush(&world, &c), 1);
    EXPECT_EQ(b->pushingCharacter, &c);
    c.facingYaw = 0x8000; // turned away
    EXPECT_EQ(GizmoPushblock_FindPushable(m, &world, &c, 2.0f), nullptr);
    c.facingYaw = 0;
    c.typeBlock.action.id = 1;
    EXPECT_EQ(GizmoPushblock_FindPushable(m, &world, &c, 2.0f), nullptr) << "only the push action pushes";

    b->placement[2] += 0.25f;
    GizmoPushblock_AdvanceAnimation(crate);
    EXPECT_FLOAT_EQ(crate->GetPosition()[2], 0.25f);
    const float to[3] = {1.0f, 2.0f, 3.0f};
    GizmoPushblock_Place(crate, to);
    EXPECT_FLOAT_EQ(crate->GetPosition()[0], 1.0f);
    EXPECT_FLOAT_EQ(crate->GetPosition()[2], 3.0f);
}

// A block that is a body of the level marks the character pushing it, which
// the push animation reads; a block without a body never does.
TEST_F(GizmoGameAnimsTest, ACharacterPushingARigidBlockIsMarkedAsPushingIt)
{
    const int32_t savedRigid = gSpecialRigidClass;
    gSpecialRigidClass = 1;
    KuboSpecial* rigid = SpecialSystem_CreateSpecial(&specials, Rigid("crate"), 1);
    KuboSpecial* still = Still("rock", 0.0f);
    still->SetVisible(1);
    auto* m = GizmoPushblock_GetManager(&world);
    ASSERT_NE(m, nullptr);
    for (KuboSpecial* special : {rigid, still}) {
        while (GizmoBase* g = m->gizmos.First())
            GizmoManager::DeleteGizmo(m, g, 0);
        auto* b = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(m, &world, nullptr, 0, 0));
        b->special = special;
        b->Reset(&world);
        EXPECT_EQ(b->engineObject >= 0, special == rigid);
        for (int k = 0; k < 3; ++k) {
            b->boundsMin[k] = k == 1 ? 0.0f : -0.5f;
            b->boundsMax[k] = k == 1 ? 1.0f : 0.5f;
        }
        CharacterInstance c;
        c.typeBlock.action.id = 38; // "Push"
        c.position[0] = b->placement[0];
        c.position[2] = b->placement[2] - 0.9f;
        c.capsuleTop = 2.0f;
        c.scale = 1.0f;
        c.scaledRadius = 0.3f;
        c.pushingBlock = 1;
        SCOPED_TRACE(special == rigid ? "rigid" : "still");
        ASSERT_EQ(GizmoPushblock_TryPush(&world, &c), 1);
        m->Update(&world, 1.0f / 60.0f);
        const int32_t expected = special == rigid ? 1 : 0;
        EXPECT_EQ(c.pushingBlock, expected) << "the push animation follows the block's speed while it moves one";
    }
    gSpecialRigidClass = savedRigid;
}

// The ground the block slides on reads the level's tables: the "push"
// collision material and the slippery "pushslippy" surface with its friction.
TEST_F(GizmoGameAnimsTest, PushGroundAndSlipperySurfacesComeFromTheLevelsTables)
{
    Terrain_ResetBuiltIns();
    int32_t pushLayer = -1, pushSlippy = -1, plain = -1;
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (std::strcmp(gLayers[i].name, "push") == 0)
            pushLayer = i;
    for (int32_t i = 0; i < kTerrainCount; ++i) {
        if (std::strcmp(gTerrain[i].name, "pushslippy") == 0)
            pushSlippy = i;
        if (std::strcmp(gTerrain[i].name, "default") == 0)
            plain = i;
    }
    ASSERT_GE(pushSlippy, 0);
    ASSERT_GE(plain, 0);
    float friction = 0.0f;
    EXPECT_TRUE(GizmoPushblock_SlipperySurface(pushSlippy, &friction));
    EXPECT_FLOAT_EQ(friction, 0.2f);
    EXPECT_FALSE(GizmoPushblock_SlipperySurface(plain, &friction));
    EXPECT_FALSE(GizmoPushblock_SlipperySurface(32, &friction));
    ASSERT_GE(pushLayer, 0);
    EXPECT_TRUE(GizmoPushblock_IsPushMaterial(uint8_t(pushLayer)));
    EXPECT_FALSE(GizmoPushblock_IsPushMaterial(0));
    EXPECT_FALSE(GizmoPushblock_IsPushMaterial(17));
}

// A gizmo that goes away lets go of the character that uses it: the
// character's used gizmo is cleared and its action ended.
TEST_F(GizmoGameAnimsTest, ADeletedGizmoLetsGoOfTheCharacterUsingIt)
{
    CharacterInstance* savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    CharacterInstance characters[2];
    gCharacterInstances = characters;
    gCharacterCount = 2;
    auto* m = GizmoPushblock_GetManager(&world);
    ASSERT_NE(m, nullptr);
    GizmoBase* used = GizmoManager::CreateGizmo(m, &world, nullptr, 0, 0);
    GizmoBase* other = GizmoManager::CreateGizmo(m, &world, nullptr, 0, 0);
    characters[0].actionGizmo = other;
    characters[0].typeBlock.action.id = 38;
    characters[1].actionGizmo = used;
    characters[1].typeBlock.action.id = 38;
    GizmoManager::DeleteGizmo(m, used, 0);
    EXPECT_EQ(characters[1].actionGizmo, nullptr);
    EXPECT_EQ(characters[1].typeBlock.action.id, -1);
    EXPECT_EQ(characters[0].actionGizmo, other);
    EXPECT_EQ(characters[0].typeBlock.action.id, 38);
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
}

// A gizmo's animation forwarding reaches its scene special: the instance
// byte, raised only when asked, and every special of the level.
TEST_F(GizmoGameAnimsTest, TheInstanceByteReachesTheSpecialsOfTheLevel)
{
    KuboSpecial* a = Still("a", 0.0f);
    KuboSpecial* b = Still("b", 1.0f);
    world.specialSystem = &specials;
    GizmoWorld_SpecialsSetInstanceByte(&world, 4);
    EXPECT_EQ(ClassObject_GetUserByte(a->object), 4);
    EXPECT_EQ(ClassObject_GetUserByte(b->object), 4);
    auto* block = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(GizmoPushblock_GetManager(&world), &world,
                                                                         nullptr, 0, 0));
    block->special = a;
    block->SetInstanceByte(2, 1);
    EXPECT_EQ(ClassObject_GetUserByte(a->object), 4) << "raise only keeps the higher byte";
    block->SetInstanceByte(2, 0);
    EXPECT_EQ(ClassObject_GetUserByte(a->object), 2);
    world.specialSystem = nullptr;
}

// A lever's pull animation is named in the level file and found among the
// game's animation names; a name the game lacks keeps the default pull.
TEST_F(GizmoGameAnimsTest, ALeversPullAnimationIsFoundAmongTheGamesAnimationNames)
{
    AnimationNames_Install();
    const int32_t wanted = 13; // "flip"
    const char* name = AnimationNames_Name(wanted);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(CharAnim_FindActionByName(name), wanted) << name;
    Named("lever_handle", 30);
    ASSERT_TRUE(LoadGizBytes(SwitchFile("lever", 0.0f, 0.0f, {"lever_handle"}, name)));
    auto* sw = static_cast<GizSwitch*>(Switches()->gizmos.Last());
    EXPECT_EQ(sw->pullAnim, wanted);
    // Saved by the game's name for it, it loads back the same.
    {
        ASSERT_TRUE(SaveAndReload());
        EXPECT_EQ(static_cast<GizSwitch*>(Switches()->gizmos.Last())->pullAnim, wanted);
    }
    ASSERT_TRUE(LoadGizBytes(SwitchFile("lever2", 0.0f, 0.0f, {"lever_handle"}, "no_such_animation")));
    EXPECT_EQ(static_cast<GizSwitch*>(Switches()->gizmos.Last())->pullAnim, 96);
}

// Obstacles and switches list the samples they play with the level being
// loaded, once each; an obstacle's player is the slot's player-controlled
// character.
TEST_F(GizmoGameAnimsTest, ObstaclesAndSwitchesListTheirSamplesAndReadThePlayerSlots)
{
    WorldInfo* savedLoading = gLoadingWorld;
    gLoadingWorld = &world;
    LevelSfxList_Clear(&world.levelSfx);
    GizmoObstacle_AddSound(7);
    ASSERT_TRUE(LoadGizBytes(SwitchFile("lever", 0.0f, 0.0f, {})));
    auto* sw = static_cast<GizSwitch*>(Switches()->gizmos.Last());
    sw->downSound = 7;
    sw->returnSound = 9;
    Switches()->PreloadSounds(&world, 0, 0, 0);
    ASSERT_EQ(world.levelSfx.count, 2);
    EXPECT_EQ(world.levelSfx.entries[0].sample, 7);
    EXPECT_EQ(world.levelSfx.entries[0].uses, 2);
    EXPECT_EQ(world.levelSfx.entries[1].sample, 9);
    gLoadingWorld = savedLoading;

    CharacterInstance* savedSlot = PlayerSlots[1];
    CharacterInstance c;
    c.centre[1] = 1.5f;
    PlayerSlots[1] = &c;
    EXPECT_EQ(GizmoObstacle_PlayerCharacter(&world, 1), nullptr) << "not player controlled";
    c.stateFlags = kCharPlayerControlled;
    EXPECT_EQ(GizmoObstacle_PlayerCharacter(&world, 1), &c);
    EXPECT_EQ(GizmoObstacle_PlayerCharacter(&world, 8), nullptr);
    float centre[3] = {};
    ASSERT_TRUE(GizmoObstacle_CharacterCentre(&c, centre));
    EXPECT_EQ(centre[1], 1.5f);
    PlayerSlots[1] = savedSlot;
}

// A signal finds its moon among the level's specials by name.
TEST_F(GizmoGameAnimsTest, ASignalFindsTheLevelsSpecial)
{
    KuboSpecial* moon = Still("moon", 3.0f);
    world.specialSystem = &specials;
    EXPECT_EQ(GizmoWorld_FindLevelSpecial(&world, "MOON"), moon);
    EXPECT_EQ(GizmoWorld_FindLevelSpecial(&world, "sun"), nullptr);
    EXPECT_EQ(moon->GetMatrix()[12], 3.0f);
    world.specialSystem = nullptr;
}

// The gizmos that hide with their zone read the level's visibility table:
// a zone it does not draw this frame hides them; without a table every zone shows.
TEST_F(GizmoGameAnimsTest, GizmosHideWithTheZonesTheLevelDoesNotDraw)
{
    uint8_t shown[3] = {1, 0, 1};
    world.zoneVisibility = shown;
    world.zoneVisibilityCount = 3;
    EXPECT_TRUE(GizmoMixer_ZoneVisible(&world, 0));
    EXPECT_FALSE(GizmoMixer_ZoneVisible(&world, 1));
    EXPECT_FALSE(GizmoMixer_ZoneVisible(&world, 3));
    EXPECT_TRUE(GizmoMagic_ZoneHidden(&world, 1));
    EXPECT_FALSE(GizmoMagic_ZoneHidden(&world, 2));
    const float anywhere[3] = {};
    EXPECT_EQ(GizmoMixer_FindZone(&world, anywhere), -1) << "no level scene";
    world.zoneVisibility = nullptr;
    world.zoneVisibilityCount = 0;
    EXPECT_TRUE(GizmoMixer_ZoneVisible(&world, 1));
    EXPECT_FALSE(GizmoMagic_ZoneHidden(&world, 1));
}

// A special gizmo's set holds its level object: switched on it plays the
// object's animation to the end, disabled it plays it back to the start.
TEST_F(GizmoGameAnimsTest, ASpecialGizmoPlaysItsLevelObjectForwardAndBack)
{
    KuboSpecial* gate = Named("gate", 5);
    GizmoSpecial* s = GizmoSpecial_Create(&world, "gate");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->animSet, nullptr);
    ASSERT_NE(s->animSet->objects, nullptr);
    EXPECT_EQ(s->animSet->objects->special, gate);
    s->SetActive(1);
    EXPECT_EQ(s->GetOutput(0, 0), 0u) << "not at the end yet";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(s->GetOutput(0, 0), 1u) << "at the end";
    s->Switch(1, 0);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(s->GetOutput(1, 0), 0u) << "back at the start";
}

// A player facing a pile and holding the cast button, run through the game's
// per-character routines and use marker: it is offered the pile, casts at it
// through the "SpellIt" row, the pile builds while it is cast at, and letting
// go ends the cast.
TEST_F(GizmoGameAnimsTest, APlayerHoldingTheCastButtonAtAPileCastsAndThePileBuilds)
{
    ActionType* const keptTable = gActionTypes;
    const int32_t keptCount = gActionTypeCount;
    const SpellItCasterHooks keptCaster = gSpellItCaster;
    CharacterInstance* const keptSlot = PlayerSlots[0];
    WorldInfo* const keptWorld = gCurrentWorld;
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 0.1f; // as the gizmos' frame
    ActionTypes_Install();
    gSpellItCaster = SpellItCasterHooks{};
    gSpellItCaster.spellItAction = ActionType_FindByName("SpellIt");
    gSpellItCaster.spellitAnim = 7; // the character files' "spellit"
    // The character's type has the cast's animation and its wand is in its item slots.
    actiontest::TypeAnims type;
    type.Add(gSpellItCaster.spellitAnim, 0.5f);
    CharControl_InstallGizmoUseHooks();
    ASSERT_GE(gSpellItCaster.spellItAction, 0);
    const ActionType* row = ActionType_Get(gSpellItCaster.spellItAction);
    ASSERT_NE(row->handler, nullptr) << "the caster stands";

    Named("plank", 10);
    Still("post", 0.0f);
    ASSERT_TRUE(LoadGizBytes(SpellItFile({"plank", "post"})));
    auto* g = static_cast<GizmoSpellIt*>(SpellIts()->gizmos.First());
    ASSERT_NE(g, nullptr);
    g->BuildPieces();
    g->Reset(&world);
    ASSERT_EQ(g->state, kSpellItIdle);

    SpellItHolder c; // with a wand in its item slots
    c->record = &type.record;
    GamePadState pad;
    c->typeBlock.control = &pad;
    c->typeBlock.action.id = -1;
    c->playerIndex = -1;
    c->stateFlags |= kCharPlayerControlled | kCharInUse;
    // Facing +z with the post, a part at the pile's centre, just ahead.
    float post[3] = {};
    ASSERT_TRUE(GizmoSpellIt_GetPartPosition(g, post, 1));
    c->position[0] = c->centre[0] = post[0];
    c->position[2] = c->centre[2] = post[2] - 0.5f;
    PlayerSlots[0] = c.get();
    gCurrentWorld = &world;
    auto step = [&](bool held) {
        pad.words[1] = held ? gCharButtons.action : 0u;
        pad.requested = 0;
        CharAction_RunRoutines(&world, c.get());
        Character_UpdateUseMarker(c.get());
        Frame();
    };
    step(false);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "no cast without the button";
    EXPECT_EQ(c->typeBlock.useLink.currentObject, static_cast<GizmoBase*>(g)) << "the pile is offered";
    EXPECT_TRUE(GizmoSpellIt_Targeted(g)) << "a player targets it";
    const int32_t part = UseInfo_Index(c->typeBlock.useLink.currentInfo);
    EXPECT_TRUE(GizmoSpellIt_PlayerUsingPart(g, part)) << "the offered part is in use";
    EXPECT_FALSE(GizmoSpellIt_PlayerUsingPart(g, part + 1));
    for (int i = 0; i < 3 && c->typeBlock.action.id != gSpellItCaster.spellItAction; ++i)
        step(true);
    ASSERT_EQ(c->typeBlock.action.id, gSpellItCaster.spellItAction);
    EXPECT_EQ(c->typeBlock.action.targetRecord, g);
    // Its model plays no animation here: the cast's animation is set playing by hand, else the
    // cast waits for it.
    c->animation.current = static_cast<int16_t>(gSpellItCaster.spellitAnim);
    step(true);
    EXPECT_EQ(g->state, kSpellItBuilding) << "cast at, the pile builds";
    EXPECT_EQ(c->typeBlock.action.id, gSpellItCaster.spellItAction) << "held, the cast stays";
    c->velocity[0] = 1.0f;
    float rates[3] = {};
    row->handler(c.get(), 0, &pad, Game_FrameTime, rates);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    int frames = 0;
    for (; frames < 30 && c->typeBlock.action.id == gSpellItCaster.spellItAction; ++frames)
        step(false);
    EXPECT_NE(c->typeBlock.action.id, gSpellItCaster.spellItAction) << "let go, the cast ends";
    EXPECT_GE(frames, 2) << "the cast runs down";
    EXPECT_LE(frames, 6) << "within the cast's timer, 0.5 s at its start";

    Game_FrameTime = keptFrame;
    PlayerSlots[0] = keptSlot;
    gCurrentWorld = keptWorld;
    gSpellItCaster = keptCaster;
    gActionTypes = keptTable;
    gActionTypeCount = keptCount;
}

// A builder at work at a pile that keeps others off turns to the brick it places and pushes a character standing on
// the bricks away; it stays put itself. A locked facing is kept, and a pile without that flag pushes no one.
TEST_F(GizmoGameAnimsTest, ABuilderTurnsToItsBrickAndPushesAnotherCharacterOffThePile)
{
    ActionType* const keptTable = gActionTypes;
    const int32_t keptCount = gActionTypeCount;
    const FixedActionIds keptFixed = gFixedActions;
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptInstanceCount = gCharacterCount;
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 0.1f;
    ActionTypes_Install();
    ASSERT_GE(gFixedActions.buildIt, 0);

    Named("wall", 12);
    Named("roof", 20);
    ASSERT_TRUE(LoadGizBytes(BuildItFile(0x24, {"wall", "roof"})));
    auto* p = static_cast<GizmoBuildIt*>(GizmoSys_GetManager(sys, GizmoBuildIt_TypeId)->gizmos.First());
    ASSERT_TRUE(p && p->Count() == 2);
    float face[3];
    {
        BuildItCharacter view;
        view.actionObject = p;
        GizmoBuildIt_GetStandPoint(&view, nullptr, face);
    }

    struct Case {
        const char* what;
        uint16_t buildFlags;
        bool lockFacing;
        bool pushes;
    };
    const Case cases[] = {{"a pile that keeps others off", 0x24, false, true},
                          {"the builder's facing locked", 0x24, true, true},
                          {"a pile that lets others stand", 0x04, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        p->buildFlags = k.buildFlags;
        actiontest::TypeAnims type;
        auto crowd = std::make_unique<CharacterInstance[]>(2);
        gCharacterInstances = crowd.get();
        gCharacterCount = 2;
        for (int32_t i = 0; i < 2; ++i) {
            CharacterInstance& c = crowd[size_t(i)];
            c.record = &type.record;
            c.typeBlock.action.id = -1;
            c.playerIndex = -1;
            c.stateFlags |= kCharStateMask; // in play
            c.halfWidth = 0.25f;
        }
        CharacterInstance* builder = &crowd[0];
        CharacterInstance* other = &crowd[1];
        GamePadState pad;
        builder->typeBlock.control = &pad;
        Character_SetAction(&builder->typeBlock.action, gFixedActions.buildIt);
        builder->typeBlock.action.object = static_cast<GizmoBase*>(p);
        builder->facingLock = k.lockFacing ? 1 : 0;
        builder->facingYaw = 0x1234;
        builder->position[0] = builder->centre[0] = face[0] - 1.5f;
        builder->position[2] = builder->centre[2] = face[2];
        // The other one stands among the bricks, a little off the pile's centre.
        other->position[0] = p->startCentre[0] + 0.1f;
        other->position[2] = p->startCentre[2];
        for (CharacterInstance* c : {builder, other})
            for (int32_t a = 0; a < 3; ++a) {
                c->boxMin[a] = c->position[a] - 0.25f;
                c->boxMax[a] = c->position[a] + 0.25f;
            }

        CharAction_RunRoutines(&world, builder);
        EXPECT_EQ(builder->facingYaw, k.lockFacing ? 0x1234 : Action_YawTowards(1.5f, 0.0f));
        if (k.pushes)
            EXPECT_GT(other->velocity[0], 0.0f) << "pushed away from the pile";
        else
            EXPECT_EQ(other->velocity[0], 0.0f);
        EXPECT_EQ(builder->velocity[0], 0.0f) << "the builder is not pushed";
        EXPECT_EQ(builder->velocity[2], 0.0f);
        gCharacterInstances = keptInstances;
        gCharacterCount = keptInstanceCount;
    }

    Game_FrameTime = keptFrame;
    gFixedActions = keptFixed;
    gActionTypes = keptTable;
    gActionTypeCount = keptCount;
}

// A magic target's game services on the level's own set: the frame mark of its object nodes is
// cleared leaving their other bits, and the speed-up extra is read from the switched-on extras.
TEST_F(GizmoGameAnimsTest, AMagicTargetClearsItsObjectMarksAndSeesTheSpeedUpExtra)
{
    GameAnimSet* set = GameAnimSet_Create(&world, 0);
    ASSERT_NE(set, nullptr);
    GameAnimObj* a = GameAnimObj_Create(set, Named("crate", 10), 0.0f, 10.0f, 1, 1);
    GameAnimObj* b = GameAnimObj_Create(set, Still("lid", 1.0f), 0.0f, 0.0f, 1, 1);
    ASSERT_TRUE(a && b);
    a->flags |= 0x10001u;
    b->flags |= 0x10000u;
    GizmoMagic_ClearObjectMarks(set);
    EXPECT_EQ(a->flags & 0x10001u, 0x1u);
    EXPECT_EQ(b->flags & 0x10000u, 0u);
    GameAnimSet_Destroy(set);

    const uint64_t keptMask = gExtras.mask;
    gExtras.mask = 0;
    EXPECT_FALSE(GizmoMagic_BoostExtra());
    gExtras.mask = 0x800000u;
    EXPECT_TRUE(GizmoMagic_BoostExtra());
    gExtras.mask = keptMask;
}
