// A small level end to end: rigid and animated scene objects on a real
// physics scene become specials through the framework's create events, a
// "Blowup" section read from .giz bytes makes a crate breakable, a sweep
// breaks it and its piece set falls under the physics, and the specials'
// progress puts every special, body and animation back as captured.
#include "game/gizmos/GizmoBlowUp.h"

#include "game/actions/Bolts.h"
#include "game/gizmos/BlowUpHookup.h"
#include "game/gizmos/GizmoUse.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/ryscenelitdraw.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialProgress.h"
#include "game/specials/SpecialsTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLevelTypes[] = {
    {RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kRigidClass = 1;
constexpr int32_t kSceneClass = 3;

// The gizmo that builds the bricks' piece set.
class WallGizmo : public GizmoBase {
public:
    ~WallGizmo() override { BrickSet_Free(&set); }
    BrickSet* GetBrickSet() override { return &set; }
    BrickSet set;
};

KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

class BlowUpLevel : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kLevelTypes; }
    void SetUp() override
    {
        savedHooks_ = gBlowUpHooks;
        savedSpecialHooks_ = gSpecialHooks;
        GizmoFixture::SetUp();
        gBlowUpHooks = BlowUpHooks{};
        kept_(gEdClassRegistry, EdClassRegistry{}); // no class table: every created object is a scene object
        gSpecialRigidClass = kRigidClass;
        gSpecialSceneClass = kSceneClass;
        SpecialSystem_Init(&specials);
        world.specialSystem = &specials;
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        floor = kinetest::MakeBoxBody(KineVec(50, 1, 50, 0), At(0, -1, 0), 0.0f);
        scene->AddEntity(floor);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        SpecialSystem_DeleteAll(&specials);
        // The rigid objects own their bodies and take them out of the scene.
        for (SceneObject* object : rigid)
            delete object;
        scene->RemoveEntity(floor);
        delete floor;
        delete scene;
        gBlowUpHooks = savedHooks_;
        gSpecialHooks = savedSpecialHooks_;
        gSpecialRigidClass = gSpecialSceneClass = -1;
    }

    // The framework's create event of an object the loading level makes.
    KuboSpecial* Created(SceneObject* object, int32_t classNumber)
    {
        specialtest::LoadingLevel loading(&specials);
        FrameworkEventCreateData created;
        created.classNumber = classNumber;
        created.object = static_cast<Placeable*>(object);
        created.context = &loading.load;
        Specials_OnObjectCreated(&created);
        return KuboSpecial_OfObject(object);
    }
    KuboSpecial* RigidSpecial(const char* name, float half, float mass, const KineMatrix& pose, bool on)
    {
        auto* object = new RigidObject(nullptr, RyHSpecial{}, kRigidClass);
        object->SetName(name);
        RigidBody* body = kinetest::MakeBoxBody(KineVec(half, half, half, 0), pose, mass);
        body->user = static_cast<Placeable*>(object);
        object->body = body;
        object->keepInScene = 1;
        object->SetVisible(on ? 1 : 0);
        float m[16];
        std::memcpy(m, &pose, sizeof m);
        object->SetMatrix(m);
        scene->AddEntity(body);
        if (!on)
            body->flags |= BODY_NO_RESPONSE; // placed with its body switched off
        rigid.push_back(object);
        return Created(object, kRigidClass);
    }
    static float Height(KuboSpecial* s) { return s->Body()->matrix.row[3].y; }
    // One "Blowup" record (newest layout) for the special, read by the loader.
    BlowUp* LoadOne(const char* gizmo, const char* special, uint32_t typeFlags, const char* pieceOwner)
    {
        Giz record;
        record.str(gizmo).str(special).vec(3, 1, 0).i32(0).f32(0.6f).str(pieceOwner);
        record.str("").str("").str("").str("").str("").str("").str("").str("").str("");
        record.i32(0).i32(int32_t(typeFlags)).i32(0).i8(1).i8(0);
        record.str("").i8(3).f32(0.5f).f32(0.02f).i8(0).i8(0).i16(-1).i8(0).f32(0.0f).f32(0.0f).u8(1);
        record.str(gizmo).vec(3, 1, 0).u8(1).u8(0).i32(0).u8(0);
        Giz section;
        section.i32(int32_t(kBlowUpSectionVersion)).i32(1).raw(record.bytes.data(), record.bytes.size());
        Giz file;
        file.i32(11).section("Blowup", section).i32(0).u8(0);
        if (!LoadGizBytes(file.bytes))
            return nullptr;
        return dynamic_cast<BlowUp*>(GizmoSys_GetManager(sys, 1)->gizmos.First());
    }

    SpecialSystem specials;
    KineScene* scene = nullptr;
    RigidBody* floor = nullptr;
    std::vector<SceneObject*> rigid;
    BlowUpHooks savedHooks_;
    SpecialHooks savedSpecialHooks_;
    ry::test::KeptGlobals kept_;
};

TEST_F(BlowUpLevel, ASweepBreaksACrateItsBricksFallAndProgressPutsEverythingBack)
{
    KuboSpecial* crate = RigidSpecial("crate", 0.5f, 2.0f, At(0, 0.5f, 0), true);
    KuboSpecial* brick = RigidSpecial("brick", 0.2f, 0.5f, At(6, 3, 0), false);
    auto* lampObject = new SceneObject(nullptr, RyHSpecial{}, kSceneClass);
    lampObject->SetName("lamp");
    lampObject->SetVisible(1);
    lampObject->anim = new SceneObjectAnim;
    lampObject->anim->owner = lampObject;
    lampObject->anim->frameCount = 30;
    lampObject->anim->flags = kAnimPlaying | kAnimLoop;
    lampObject->anim->time = 5.0f;
    lampObject->anim->speed = 1.0f;
    KuboSpecial* lamp = Created(lampObject, kSceneClass);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(brick, nullptr);
    ASSERT_NE(lamp, nullptr);
    lamp->flags |= kSpecialAnimated;
    crate->flags |= kSpecialSaveMatrix;
    brick->flags |= kSpecialSaveMatrix;

    // The crate's "Blowup" record, its pieces owned by "wall".
    BlowUp* crateGizmo = LoadOne("crate1", "crate", kBlowUpTypeBoltTarget, "wall");
    ASSERT_NE(crateGizmo, nullptr);
    auto* manager = static_cast<BlowUpManager*>(GizmoSys_GetManager(sys, 1));
    EXPECT_EQ(crateGizmo->special, crate);

    auto* wall = new WallGizmo;
    std::strcpy(wall->name, "wall");
    BrickSet_Init(&wall->set, 1);
    BrickSet_Add(&wall->set, brick);
    GizmoSys_GetManager(sys, 0)->gizmos.Append(wall);
    GizmoSys_ResolveLinks(&world);
    crateGizmo->Reset(&world);
    ASSERT_EQ(crateGizmo->pieceLink.set, &wall->set);

    // The level's gizmos number what they use; the progress captures it.
    for (const char* name : {"crate", "brick", "lamp"})
        ASSERT_NE(SpecialSystem_FindSpecial(&specials, name, 0), nullptr);
    SpecialSystemProgress* progress = SpecialSystem_CreateProgress(&world.specialSystem[0]);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->recordCount, 4);

    // A sweep through the crate breaks it and lets its brick go.
    const float points[6] = {-1, 0.5f, 0, 1, 0.5f, 0};
    const float lo[3] = {-1, 0, -0.5f}, hi[3] = {1, 1, 0.5f};
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, points, 2, 0.1f, lo, hi, nullptr), 1);
    EXPECT_TRUE(crateGizmo->state & kBlowUpBroken);
    EXPECT_FALSE(crate->object->IsVisible());
    EXPECT_TRUE(brick->object->IsVisible());
    EXPECT_TRUE(brick->BodyEnabled());
    const float placed = Height(brick);
    EXPECT_FLOAT_EQ(placed, 1.0f); // at the crate's gizmo, beside the crate

    // The brick falls onto the floor under the physics; the lamp plays on.
    KineLocalList<Entity, 2048> moved;
    for (int frame = 0; frame < 90; ++frame) {
        scene->Step(1.0f / 30.0f, moved);
        moved.count = 0;
    }
    EXPECT_LT(Height(brick), 0.3f);
    EXPECT_GT(Height(brick), 0.1f);
    lampObject->anim->time = 17.0f;
    lampObject->anim->flags &= ~kAnimPlaying;
    lampObject->SetVisible(0);

    SpecialSystem_RestoreAll(&specials, progress);
    EXPECT_TRUE(crate->object->IsVisible());
    EXPECT_TRUE(crate->BodyEnabled());
    EXPECT_FLOAT_EQ(crate->GetPosition()[1], 0.5f);
    EXPECT_FALSE(brick->object->IsVisible());
    EXPECT_FALSE(brick->BodyEnabled());
    EXPECT_FLOAT_EQ(brick->GetPosition()[0], 6.0f);
    EXPECT_FLOAT_EQ(brick->GetPosition()[1], 3.0f);
    EXPECT_TRUE(lampObject->IsVisible());
    EXPECT_NE(lampObject->anim->flags & kAnimPlaying, 0u);
    EXPECT_FLOAT_EQ(lampObject->anim->time, 5.0f);
    delete progress;
}

TEST_F(BlowUpLevel, TheGamesHooksCastRaysFindTheGroundAndTakeRealBoltsByTheirBodies)
{
    KuboSpecial* crate = RigidSpecial("crate", 0.5f, 2.0f, At(0, 0.5f, 0), true);
    ASSERT_NE(crate, nullptr);
    BlowUp* b = LoadOne("crate1", "crate", kBlowUpTypeBoltTarget, "");
    ASSERT_NE(b, nullptr);
    b->Reset(&world);
    auto* manager = static_cast<BlowUpManager*>(GizmoSys_GetManager(sys, 1));
    KineScene* before = Collision_GetWorld();
    Collision_SetWorld(scene);
    game::test::GameSounds sounds{137, 218};
    ASSERT_TRUE(sounds.ok());

    // The ray stops on the crate's top and names its body; over the fixed
    // floor it names none.
    const float from[3] = {0, 5, 0}, to[3] = {0, -5, 0};
    float hit[3] = {}, normal[3] = {};
    const void* body = nullptr;
    ASSERT_TRUE(BlowUp_CastRay(from, to, hit, normal, &body));
    EXPECT_NEAR(hit[1], 1.0f, 1e-3f);
    EXPECT_NEAR(normal[1], 1.0f, 1e-3f);
    EXPECT_EQ(body, static_cast<const void*>(crate->GetEngineObject()));
    const float beside[3] = {5, 5, 0}, below[3] = {5, -5, 0};
    ASSERT_TRUE(BlowUp_CastRay(beside, below, hit, normal, &body));
    EXPECT_NEAR(hit[1], 0.0f, 1e-3f);
    EXPECT_EQ(body, nullptr);
    const float high[3] = {0, 5, 40}, space[3] = {0, 5, 80};
    EXPECT_FALSE(BlowUp_CastRay(high, space, hit, normal, &body));
    const float probe[3] = {5, 3, 0}, void_[3] = {200, 3, 0};
    EXPECT_NEAR(BlowUp_GroundHeight(probe), 0.0f, 1e-3f);
    EXPECT_EQ(BlowUp_GroundHeight(void_), kBlowUpNoGround);

    // A layer change reaches the crate's body; asking the same again keeps it.
    b->SetCollisionLayer(0x15);
    EXPECT_EQ(crate->GetEngineObject()->layer, 5);
    b->SetCollisionLayer(5);
    EXPECT_EQ(crate->GetEngineObject()->layer, 5);

    // A real bolt's look-ahead cast (it meets layers 5 to 7, so the crate's
    // layer 5 above) keeps the whole body pointer it hit, and
    // the manager breaks the crate whose body it is.
    BoltType type;
    Bolt bolt{};
    bolt.type = &type;
    const float start[3] = {-3, 0.5f, 0}, ahead[3] = {6, 0, 0};
    ASSERT_EQ(Bolt_CastAhead(&bolt, start, ahead, 0.0f), 1);
    EXPECT_EQ(bolt.hitObject, reinterpret_cast<intptr_t>(crate->GetEngineObject()));
    // Locked on something of another kind, the bolt passes every object.
    int other = 0;
    bolt.target = BoltTarget{&other, kBoltTargetSet | kBoltTargetIsCharacter};
    EXPECT_EQ(manager->BoltHit(&world, &bolt, 0), 0u);
    bolt.target = BoltTarget{};
    // The bolt's own object hit hands it to the level's gizmos first; the crate takes it.
    type.hitSound = -2; // the bolt's own hit sound aside
    bolt.collisionMask |= 0x800;
    bolt.hitSurface = 255;
    EXPECT_EQ(Bolt_HitObject(&bolt, &world), 1);
    EXPECT_TRUE(b->state & kBlowUpBroken);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{137}) << "the break sound of a plain object";
    EXPECT_EQ(manager->BoltHit(&world, &bolt, 0), 0u) << "broken already";

    // Shiny objects take the grey pulse on their drawn record.
    crate->object->drawn.zoneWord = 0;
    BlowUp_TintSpecial(crate, 100, 255);
    EXPECT_EQ(crate->object->drawn.tint, 0x646464u);
    EXPECT_NE(crate->object->drawn.zoneWord & RY_INSTANCE_TINT_MULTIPLY, 0u);
    Collision_SetWorld(before);
}

// An object a character may take, offered with a sight test: its use point is
// the centre of its special's box.
class HeldGizmo : public GizmoBase {
public:
    KuboSpecial* GetSpecial() override { return special; }
    void GetUsePointC(float* out, int32_t, int32_t) override
    {
        const auto& p = special->Body()->matrix.row[3];
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    }
    KuboSpecial* special = nullptr;
};

// The sight ray of an offer meets real bodies: the offered object's own body
// lets the offer stand, another object's body before it refuses it; a
// breakable decides by its own body too.
TEST_F(BlowUpLevel, ASightRayMeetingTheOfferedObjectsOwnBodyLeavesTheOfferStanding)
{
    KineScene* before = Collision_GetWorld();
    Collision_SetWorld(scene);
    HeldGizmo item;
    item.special = RigidSpecial("bottle", 0.25f, 1.0f, At(0, 0.25f, 3), true);
    ASSERT_NE(item.special, nullptr);
    CharacterInstance player;
    player.playerIndex = 0;
    player.centre[1] = 0.5f;
    player.topPoint[1] = 1.0f;
    LinkRecord_Init(&player.typeBlock.useLink);

    EXPECT_EQ(Character_CheckUseReach(&player, GLOW_WHIP_PICKUP_ITEM, &item, 0, -1), 1);
    EXPECT_EQ(player.typeBlock.useLink.requestedObject, &item);

    // A loose crate between the eyes and the bottle.
    KuboSpecial* crate = RigidSpecial("crate", 0.4f, 1.0f, At(0, 0.5f, 1.5f), true);
    ASSERT_NE(crate, nullptr);

    // The crate made breakable owns what the ray met; the bottle does not.
    BlowUp* b = LoadOne("crate1", "crate", kBlowUpTypeBoltTarget, "");
    ASSERT_NE(b, nullptr);
    b->Reset(&world);
    const intptr_t crateBody = reinterpret_cast<intptr_t>(static_cast<Entity*>(crate->GetEngineObject()));
    const float onCrate[3] = {0, 0.55f, 1.1f};
    EXPECT_TRUE(GizmoUse_HitBelongs(7, b, onCrate, crateBody));
    EXPECT_FALSE(GizmoUse_HitBelongs(24, &item, onCrate, crateBody));
    EXPECT_TRUE(GizmoUse_HitBelongs(24, &item, onCrate, reinterpret_cast<intptr_t>(
                                                            static_cast<Entity*>(item.special->GetEngineObject()))));
    Collision_SetWorld(before);
}

} // namespace
