// A level's light puzzle and dig spot read from its .giz bytes over a real
// physics scene: the beams' rays meet the scene's walls, a player takes the
// hand mirror and turns it until the far receiver lights a flow box's gizmo,
// then digs the spot to completion; a build-it pile registered by the test's
// own table assembles in the builder's play mode.
#include "game/aiscript/AIPathSources.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoFlowTestSupport_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/RyPrimBatchTest_test.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLevelTypes[] = {{RegisterTestA, nullptr},   {LightBeam_Register, nullptr},
                                             {GizDig_Register, nullptr}, {GizBuildit_Register, nullptr},
                                             {nullptr, nullptr}};
constexpr float kDt = 1.0f / 60.0f;

// The level's special system with the light models as scene objects; it
// outlives the gizmos, which release their instances when they go.
struct LightModels {
    LightModels()
    {
        if (gSpecialSceneClass < 0)
            gSpecialSceneClass = 3;
        SpecialSystem_Init(&system);
        for (const char* name : {"boo_LightBase", "boo_LightReceiver"}) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            object->SetName(name);
            object->SetVisible(1);
            SpecialSystem_CreateSpecial(&system, object, gSpecialSceneClass);
        }
    }
    ~LightModels()
    {
        SpecialSystem_DeleteAll(&system);
        gSpecialHooks = saved;
        gSpecialSceneClass = savedSceneClass;
    }
    int32_t Count() const
    {
        int32_t n = 0;
        for (KuboSpecial* s = system.specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
            ++n;
        return n;
    }
    SpecialHooks saved = gSpecialHooks;
    int32_t savedSceneClass = gSpecialSceneClass;
    SpecialSystem system;
};

class LightDigLevelTest : public FlowTextFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLevelTypes; }
    void SetUp() override
    {
        savedIds_[0] = GizmoLightBeam_TypeId;
        savedIds_[1] = GizmoDig_TypeId;
        savedIds_[2] = GizmoBuildIt_TypeId;
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = kDt;
        std::memset(gLightBeamCharacters, 0, sizeof gLightBeamCharacters);
        std::memset(gDigPlayers, 0, sizeof gDigPlayers);
        scene = new KineScene(64);
        Collision_SetWorld(scene);
        Box(0, -0.25f, 0, 20, 0.25f, 20); // the floor, its top at 0
        Box(0, 1, -3, 1.5f, 1, 0.1f);     // a wall in front of the mirror
        savedMode_ = gBuilderMode;
        gBuilderMode = 0;
        FlowTextFixture::SetUp();
    }
    void TearDown() override
    {
        FlowTextFixture::TearDown();
        anims.reset(); // after the gizmos have let go of their sets
        gBuilderMode = savedMode_;
        Collision_SetWorld(nullptr);
        for (RigidBody* b : owned) {
            scene->RemoveEntity(b);
            delete b;
        }
        delete scene;
        GizmoLightBeam_TypeId = savedIds_[0];
        GizmoDig_TypeId = savedIds_[1];
        GizmoBuildIt_TypeId = savedIds_[2];
        Game_FrameTime = savedFrame_;
        std::memset(gLightBeamCharacters, 0, sizeof gLightBeamCharacters);
        std::memset(gDigPlayers, 0, sizeof gDigPlayers);
    }
    void Box(float x, float y, float z, float hx, float hy, float hz)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(x, y, z);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(hx, hy, hz, 0), pose, 0.0f);
        scene->AddEntity(b);
        owned.push_back(b);
    }
    static void Light(Giz& g, const char* name, float x, float y, float z, uint16_t angleY, uint16_t fileFlags)
    {
        g.u16(0).u16(angleY).u16(0).u16(0).u16(0).u16(0).u16(0).f32(0).f32(0).f32(0).f32(1.0f).u16(fileFlags);
        g.str(name).vec(x, y, z).u8(1).u8(0).i32(0).u8(0);
    }
    GizmoLightBeam* L(const char* name)
    {
        return dynamic_cast<GizmoLightBeam*>(GizmoManager::FindGizmo(GizmoSys_GetManager(sys, 1), name));
    }
    void Frame()
    {
        for (int32_t t = 1; t <= 3; ++t)
            if (GizmoManager* m = GizmoSys_GetManager(sys, t)) {
                m->Update(&world, kDt);
                m->PostUpdate(&world, kDt);
            }
    }

    LightModels models; // before the fixture's gizmos go, after they are released
    KineScene* scene = nullptr;
    std::vector<RigidBody*> owned;
    std::unique_ptr<LevelAnimSets> anims; // the level's animation sets, where a test gives them
    pickup_test::StudsInFlight studs{world}; // the spot's reward flies out as stud parts

private:
    int32_t savedIds_[3] = {-1, -1, -1};
    float savedFrame_ = 0.0f;
    int32_t savedMode_ = 0;
};

TEST_F(LightDigLevelTest, TheMirrorLightsTheFarReceiverAndTheSpotIsDug)
{
    // Lamp and Terminal receiver, the mirror and the far receiver; then the dig spot.
    Giz lights;
    lights.i32(14).i32(4);
    Light(lights, "lamp", 5, 0.42f, 0, 0, kLightLamp);
    Light(lights, "near", 5, 0.42f, -2, 0x8000, kLightReceiver | kLightTerminal);
    Light(lights, "mirror", 0, 0, 0, 0, kLightMirror);
    Light(lights, "far", -6, 0.42f, 0, 0xC000, kLightReceiver);
    // The spot's one level object rises out of the ground as it is dug.
    anims = std::make_unique<LevelAnimSets>(world);
    anims->Add("mound", 24, 2.0f, 0.0f, 3.0f);
    Giz dig;
    dig.i8(23).i16(1).vec(0, 0, 0).f32(1).i32(0).i8(3).i8(1).str("mound").f32(1).f32(1.0e9f).i32(0).f32(1).str("").i8(0).i16(500).i16(0).i16(0);
    dig.vec(0, 0.5f, 0).f32(1.75f).str("").i8(3).i16(0).str("spot").vec(2, 0, 3).u8(1).u8(0).i32(0).u8(0);
    Giz file;
    file.i32(11).section("LightBeam", lights).section("GizDig", dig).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    // The level start resets every gizmo from the (new game's) progress.
    GizmoSys_LoadProgress(sys, &world, nullptr);
    ASSERT_NE(L("far"), nullptr);
    ASSERT_TRUE(L("near")->Has(kLightTerminal));
    // A flow box of the far receiver drives a test gizmo.
    TestGizmo* door = Place(kTypeA, "door");
    Load("FlowBox {\n\tChild 1\n\tGizmo {\n\t\tType \"LightBeam\"\n\t\tName \"far\"\n\t}\n}\n" +
         GizmoBox("door", {{0, 0}}, {}));
    ASSERT_NE(flow, nullptr);
    GIZFLOW_Reset(flow, nullptr, 0);
    GIZFLOW_Update(flow); // the far receiver's box fires and switches it on
    EXPECT_FALSE(door->flags & kGizmoActive);

    for (int32_t i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(L("near")->GetOutput(0, 0), 1u);
    EXPECT_EQ(L("far")->GetOutput(0, 0), 0u);

    // The player takes the mirror; its beam first ends at the real wall.
    LightBeamCharacter player;
    player.lightAbility = player.inputRequest = player.dropPressed = true;
    player.position[0] = player.centrePoint[0] = 0.2f;
    player.centrePoint[1] = 0.5f;
    Character_LightBeamUpdate(&world, &player, kDt);
    ASSERT_TRUE(player.inLightBeam);
    GizmoLightBeam* mirror = L("mirror");
    EXPECT_NEAR(mirror->segment.length, 3.0f - 0.1f - 0.0f, 0.05f);
    EXPECT_EQ(mirror->segment.HitKind(), kLightHitNone);
    player.dropPressed = false;
    player.stickInput = true;
    player.controlYaw = static_cast<uint16_t>(player.baseYaw + 0x4000);
    for (int32_t i = 0; i < 400 && !(door->flags & kGizmoActive); ++i) {
        Character_LightBeamUpdate(&world, &player, kDt);
        Frame();
        GIZFLOW_Update(flow);
    }
    EXPECT_EQ(L("far")->GetOutput(0, 0), 1u);
    EXPECT_TRUE(door->flags & kGizmoActive);
    Character_StopLightBeamAction(&player);

    // Then the spot is dug to completion and its studs come once. A path
    // controller named after it ("digfix=") opens its edges once it is dug.
    GizmoDig* spot = GizmoDig_FindByName(&world, "spot");
    ASSERT_NE(spot, nullptr);
    const AIPathTargetHooks keptPathHooks = gAIPathTargetHooks;
    AIGame_InstallPathSources();
    AIPathController route;
    route.kind = kAIPathDigSpot;
    route.target = AIGame_PathSourceFind(kAIPathDigSpot, "SPOT");
    EXPECT_EQ(route.target, spot) << "found by name in any case";
    EXPECT_EQ(AIGame_PathSourceFind(kAIPathDigSpot, "near"), nullptr) << "a light beam is no dig spot";
    EXPECT_FALSE(AIPathController_Decide(&route));
    DigCharacter digger;
    digger.position[0] = 2.0f;
    digger.position[2] = 3.2f;
    digger.eyeHeight = 0.5f;
    digger.animLength = 0.4f;
    digger.pressed = digger.held = true;
    for (int32_t i = 0; i < 200 && !(spot->digState & kDigComplete); ++i) {
        Character_UpdateDig(&world, &digger, kDt);
        digger.pressed = false;
        Frame();
    }
    EXPECT_EQ(spot->strokesDone, 3);
    EXPECT_TRUE(AIPathController_Decide(&route));
    gAIPathTargetHooks = keptPathHooks;
    ASSERT_EQ(spot->pieces.size(), 1u);
    // The piece eases to its end, and the reward comes as it gets there.
    for (int32_t i = 0; i < 120 && !spot->GetOutput(0, 0); ++i)
        Frame();
    EXPECT_EQ(spot->GetOutput(0, 0), 1u);
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(studs.Value(), 500u);
}

TEST_F(LightDigLevelTest, APileAssemblesInTheBuildersPlayMode)
{
    auto* piles = GizmoSys_GetManager(sys, 3);
    ASSERT_NE(piles, nullptr);
    // Five bricks, animated level objects in a row.
    anims = std::make_unique<LevelAnimSets>(world);
    auto* p = static_cast<GizmoBuildIt*>(GizmoManager::CreateGizmo(piles, &world, nullptr, 0, 0));
    for (int32_t i = 0; i < 5; ++i) {
        GizmoObjectRef ref;
        std::snprintf(ref.name, sizeof ref.name, "brick%d", i);
        ref.a = 1.0f;
        ref.b = 1.0e9f;
        anims->Add(ref.name, 24, static_cast<float>(i), 0.0f, 0.0f);
        GizmoBuildIt_AddSetObject(p->animSet, ref, p->name);
    }
    gBuilderMode = 1;
    p->Reset(&world);
    ASSERT_EQ(p->Count(), 5);
    EXPECT_GE(p->timer, 0.0f);
    EXPECT_LE(p->timer, 7.0f);
    float t = 0.0f;
    while (p->state == 0 && t < 20.0f) {
        GizmoBuildIt_BuilderPlayUpdate(piles, &world, kDt);
        t += kDt;
    }
    EXPECT_EQ(p->state, 1);
    EXPECT_EQ(p->placedCount, 5);
    // Each brick rests at its end place.
    for (int32_t i = 0; i < 5; ++i) {
        const GizBuildItItem& b = p->pieces->entries[i];
        for (int32_t k = 12; k < 15; ++k)
            EXPECT_FLOAT_EQ(b.currentMatrix[k], b.endMatrix[k]) << i;
    }
    // Finished in play mode it starts over after its pause.
    while (p->state == 1 && t < 40.0f) {
        GizmoBuildIt_BuilderPlayUpdate(piles, &world, kDt);
        t += kDt;
    }
    EXPECT_EQ(p->state, 0);
    EXPECT_EQ(p->placedCount, 0);
}
// The batch set-up of the primitive tests, run inside another fixture.
struct PrimBatch : ry::test::PrimBatchTest {
    void TestBody() override {}
    using PrimBatchTest::SetUp;
    using PrimBatchTest::TearDown;
};

TEST_F(LightDigLevelTest, ALampsBeamEndsAtTheRealWallAndIsDrawnAsOneQuadOfThatLength)
{
    Giz lights;
    lights.i32(14).i32(1);
    Light(lights, "lamp", 0, 0.42f, 2, 0, kLightLamp);
    Giz file;
    file.i32(11).section("LightBeam", lights).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    GizmoSys_LoadProgress(sys, &world, nullptr);
    GizmoLightBeam* lamp = L("lamp");
    ASSERT_NE(lamp, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    // The wall's face is at z = -2.9, the beam starts 0.1 ahead of the lamp.
    ASSERT_EQ(lamp->segment.State(), kLightFull);
    EXPECT_NEAR(lamp->segment.length, 1.9f + 2.9f, 0.02f);

    PrimBatch batch;
    batch.SetUp();
    const RYCAMERA savedCamera = ryFrameState.currentCamera;
    RYCAMERA camera{};
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0.42f, 0, 1}; // beside the beam
    std::memcpy(camera.world, eye, sizeof eye);
    camera.fov = 1.5707964f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 200.0f;
    RyCameraSet(&ryFrameState, &camera, 0);
    const uint32_t before = ryDynamicVertexBuffer.used;
    GizmoSys_GetManager(sys, 1)->Draw(&world, kDt);
    const uint32_t stride = 28; // position, colour, second colour, texture coordinates
    ASSERT_EQ(ryDynamicVertexBuffer.used - before, 6u * stride);
    // Two triangles from the lamp's origin to the wall, 0.125 wide across the view (in y here).
    float nearZ = 1e9f, farZ = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (uint32_t i = 0; i < 6; ++i) {
        float p[3];
        std::memcpy(p, ryDynamicVertexBuffer.base + before + i * stride, sizeof p);
        EXPECT_NEAR(p[0], 0.0f, 1e-4f);
        nearZ = std::fmin(nearZ, p[2]);
        farZ = std::fmax(farZ, p[2]);
        minY = std::fmin(minY, p[1]);
        maxY = std::fmax(maxY, p[1]);
    }
    EXPECT_NEAR(farZ, 1.9f, 0.02f);
    EXPECT_NEAR(nearZ, -2.9f, 0.02f);
    EXPECT_NEAR(maxY - minY, 0.125f, 1e-4f);
    ryFrameState.currentCamera = savedCamera;
    batch.TearDown();
}

TEST_F(LightDigLevelTest, LampsAndReceiversTakeTheirModelsFromTheLevelsSpecials)
{
    world.specialSystem = &models.system;
    Giz lights;
    lights.i32(14).i32(4);
    Light(lights, "lamp", 1, 0.42f, 2, 0x4000, kLightLamp);
    Light(lights, "receiver", 1, 0.42f, -2, 0, kLightReceiver);
    Light(lights, "hidden", 3, 0.42f, 0, 0, kLightReceiver | kLightHideModels);
    Light(lights, "mirror", 0, 0, 0, 0, kLightMirror);
    Giz file;
    file.i32(11).section("LightBeam", lights).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    GizmoSys_LoadProgress(sys, &world, nullptr);

    GizmoLightBeam* lamp = L("lamp");
    GizmoLightBeam* receiver = L("receiver");
    GizmoLightBeam* hidden = L("hidden");
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(receiver, nullptr);
    // A lamp has a base, each receiver a base and a receiver, a hand mirror none;
    // each is an instance of its own, not the level's template.
    ASSERT_NE(lamp->baseModel, nullptr);
    EXPECT_EQ(lamp->receiverModel, nullptr);
    ASSERT_NE(receiver->baseModel, nullptr);
    ASSERT_NE(receiver->receiverModel, nullptr);
    EXPECT_EQ(L("mirror")->baseModel, nullptr);
    EXPECT_EQ(L("mirror")->receiverModel, nullptr);
    EXPECT_TRUE(lamp->baseModel->IsInstanceObject());
    EXPECT_NE(receiver->baseModel, lamp->baseModel);
    EXPECT_EQ(models.Count(), 2 + 5);
    EXPECT_STRNE(receiver->receiverModel->Name(), "boo_LightReceiver");

    // Placed at the gizmo's head: a lamp turned a quarter about y aims along -x.
    const float* m = lamp->baseModel->GetMatrix();
    EXPECT_NEAR(m[12], 1.0f, 1e-5f);
    EXPECT_NEAR(m[13], 0.42f, 1e-5f);
    EXPECT_NEAR(m[14], 2.0f, 1e-5f);
    EXPECT_NEAR(-m[8], lamp->aimDir[0], 1e-5f);
    EXPECT_NEAR(std::fabs(lamp->aimDir[0]), 1.0f, 1e-4f);
    EXPECT_NEAR(receiver->receiverModel->GetMatrix()[14], -2.0f, 1e-5f);

    // Shown with the gizmo, never with HideModels; hidden with it.
    EXPECT_NE(receiver->receiverModel->object->IsVisible(), 0);
    EXPECT_EQ(hidden->baseModel->object->IsVisible(), 0);
    EXPECT_EQ(hidden->receiverModel->object->IsVisible(), 0);
    receiver->SetVisible(0);
    EXPECT_EQ(receiver->baseModel->object->IsVisible(), 0);
    EXPECT_EQ(receiver->receiverModel->object->IsVisible(), 0);

    // The level's end releases every instance; the templates stay.
    GizmoSys_Destroy(sys);
    sys = nullptr;
    EXPECT_EQ(models.Count(), 2);
    world.specialSystem = nullptr;
}

} // namespace
