#include "game/cutscenes/CutsceneReflections.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/Terrain.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include "ry2api/ry3d/ryrenderstate.h"
#include "game/gizmos/LitDrawTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

int32_t gReflectionsOn = 1;

// A real physics floor under the objects, a terrain type whose "reflect"
// flag the cases switch, and the game camera at the origin; the node's object
// and a second one are pieces whose real draws are read back.
class CutsceneReflectionTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCutsceneReflectionServices);
        Keep(gCutsceneShadows);
        Keep(gCurrentWorld);
        Keep(gTerrain[kTerrain]);
        Keep(gGroundProbeSettings);
        gGroundProbeSettings = GroundProbeSettings{};
        previousWorld_ = Collision_GetWorld();
        MakeScene();
        RigidBody* plate = kinetest::MakeBoxBody(KineVec(5.0f, 0.25f, 5.0f, 0), KineIdentityAt(0, 0.25f, 0), 0.0f);
        plate->geom->material = kTerrain;
        plate_ = plate;
        scene->AddEntity(plate);
        owned.push_back(plate);
        Collision_SetWorld(scene);
        gTerrain[kTerrain].flags = 0x2;
        gCutsceneShadows.reflectRangeSquared = 100.0f;
        DefaultCameraAt(0.0f, 0.0f, 0.0f);
        gReflectionsOn = 1;
        gCutsceneReflectionServices.reflectionsOn = [] { return gReflectionsOn; };

        lamp_ = drawn_.Piece(nullptr, "lamp");
        other_ = drawn_.Piece(nullptr, "other");
        std::memset(static_cast<void*>(&instance_), 0, sizeof instance_);
        std::memset(static_cast<void*>(&state_), 0, sizeof state_);
        state_.special = lamp_->object->drawn.special;
        instance_.nodeStates = &state_;
        instance_.nodeCount = 1;
        gCurrentWorld = nullptr;
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld_);
        SpecialNames_Reset();
        CharacterLevelTest::TearDown();
    }
    // An object turned about z, standing at (x, y, z).
    static void Placed(float* m, float x, float y, float z)
    {
        std::memcpy(m, RyMtxIdentity, 16 * sizeof(float));
        m[0] = 0.6f, m[1] = 0.8f, m[4] = -0.8f, m[5] = 0.6f;
        m[12] = x, m[13] = y, m[14] = z;
    }

    static constexpr int32_t kTerrain = 7;
    RigidBody* plate_ = nullptr; // the floor, of surface type kTerrain
    KineScene* previousWorld_ = nullptr;
    gizmo_test::LitDrawScene drawn_;
    KuboSpecial* lamp_ = nullptr;  // the node's object, piece 0
    KuboSpecial* other_ = nullptr; // piece 1
    SceneAnimNodeState state_;
    SceneAnimInstance instance_;
};

TEST_F(CutsceneReflectionTest, AnObjectOverReflectingGroundWithinRangeIsDrawnMirroredInTheOverridePass)
{
    float m[16];
    Placed(m, 1.0f, 0.9f, 2.0f); // 0.4 above the plate's top at 0.5
    CutsceneActor_DrawReflection(&instance_, 0, m);
    const std::vector<gizmo_test::LitDraw> draws = drawn_.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(ryRndrOverrideFlag, 0u) << "the override pass ends after the mirror image";
    EXPECT_EQ(draws[0].piece, 0) << "the node's own object";
    EXPECT_NEAR(draws[0].at[0], 1.0f, 1e-4f);
    EXPECT_NEAR(draws[0].at[1], 0.1f, 1e-4f) << "0.4 below the plate's top at 0.5";
    EXPECT_NEAR(draws[0].at[2], 2.0f, 1e-4f);
}

TEST(CutsceneMirrorTest, EachAxisRowsHeightIsNegatedAndThePositionReflectedInTheGround)
{
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[0] = 0.6f, m[1] = 0.8f, m[4] = -0.8f, m[5] = 0.6f;
    m[12] = 1.0f, m[13] = 0.9f, m[14] = 2.0f;
    float r[16];
    Cutscene_MirrorInGround(m, 0.5f, r);
    const float want[16] = {0.6f, -0.8f, 0, 0, -0.8f, -0.6f, 0, 0, 0, -0.0f, 1, 0, 1.0f, 0.1f, 2.0f, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r[i], want[i], 1e-4f) << "element " << i << ": each axis row's y negated, y mirrored in 0.5";
    Cutscene_MirrorInGround(m, 0.5f, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], want[i], 1e-4f) << "in place, element " << i;
}

TEST_F(CutsceneReflectionTest, NothingIsMirroredWithoutTheSwitchOutOfRangeOffGroundOrOverOtherSurfaces)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        float x;
    } cases[] = {
        {"reflections switched off", [] { gReflectionsOn = 0; }, 1.0f},
        {"no reflection switch", [] { gCutsceneReflectionServices.reflectionsOn = nullptr; }, 1.0f},
        {"beyond the reflection range", [] { gCutsceneShadows.reflectRangeSquared = 1.0f; }, 1.0f},
        {"exactly at the range", [] { gCutsceneShadows.reflectRangeSquared = 1.0f + 0.9f * 0.9f; }, 1.0f},
        {"no viewer", [] { gGameCamDefault = nullptr; }, 1.0f},
        {"a surface that does not reflect", [] { gTerrain[kTerrain].flags = 0x4; }, 1.0f},
        {"no ground below", [] {}, 500.0f},
        {"no physics world", [] { Collision_SetWorld(nullptr); }, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCutsceneReflectionServices.reflectionsOn = [] { return gReflectionsOn; };
        gReflectionsOn = 1;
        gCutsceneShadows.reflectRangeSquared = 100.0f;
        gTerrain[kTerrain].flags = 0x2;
        Collision_SetWorld(scene);
        DefaultCameraAt(0.0f, 0.0f, 0.0f);
        c.arrange();
        float m[16];
        Placed(m, c.x, 0.9f, 0.0f);
        drawn_.Clear();
        CutsceneActor_DrawReflection(&instance_, 0, m);
        EXPECT_TRUE(drawn_.Draws().empty());
    }
    Collision_SetWorld(scene);
    float m[16];
    Placed(m, 1.0f, 0.9f, 0.0f);
    CutsceneActor_DrawReflection(&instance_, 1, m);
    CutsceneActor_DrawReflection(&instance_, -1, m);
    CutsceneActor_DrawReflection(nullptr, 0, m);
    CutsceneActor_DrawReflection(&instance_, 0, nullptr);
    EXPECT_TRUE(drawn_.Draws().empty()) << "no such node, no instance or no matrix";
}

TEST_F(CutsceneReflectionTest, AFirstGroupObjectIsMirroredAsThePairedHandleOfTheWorld)
{
    std::vector<uint8_t> arena(kSpecialNamePoolBytes + 64);
    uint8_t* cursor = arena.data();
    SpecialNames_Init(kBuiltInSpecialNames, &cursor, arena.data() + arena.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    const int32_t first = 114; // the first pair group's first entry, paired with 134
    gizmo_test::LitDrawScene::EngineOf(lamp_)->namePtr = SpecialNames_GetName(first);
    std::vector<SpecialHandle> handles(SpecialNames_Count());
    handles[SpecialNames_MapPair(first)].special = other_->object->drawn.special;
    WorldInfo world;
    world.specialHandles = handles.data();
    gCurrentWorld = &world;

    float m[16];
    Placed(m, 1.0f, 0.9f, 0.0f);
    CutsceneActor_DrawReflection(&instance_, 0, m);
    ASSERT_EQ(SpecialNames_MapPair(first), 134);
    ASSERT_EQ(drawn_.Draws().size(), 1u);
    EXPECT_EQ(drawn_.Draws()[0].piece, 1) << "the paired handle's object";

    gizmo_test::LitDrawScene::EngineOf(lamp_)->namePtr = "save_icon"; // a name outside the group mirrors itself
    drawn_.Clear();
    CutsceneActor_DrawReflection(&instance_, 0, m);
    ASSERT_EQ(drawn_.Draws().size(), 1u);
    EXPECT_EQ(drawn_.Draws()[0].piece, 0);
}

TEST_F(CutsceneReflectionTest, ReflectingGroundIsTheProbedHeightOfAReflectingSurfaceOnly)
{
    const float over[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_NEAR(Cutscene_ReflectingGround(over), 0.5f, 1e-3f);
    gTerrain[kTerrain].flags = 0x1;
    EXPECT_EQ(Cutscene_ReflectingGround(over), kNoGroundHeight);
    // A surface type past the table names no surface.
    gTerrain[kTerrain].flags = 0x2;
    plate_->geom->material = kTerrainCount;
    EXPECT_EQ(Cutscene_ReflectingGround(over), kNoGroundHeight);
    EXPECT_EQ(Cutscene_ReflectingGround(nullptr), kNoGroundHeight);
}

} // namespace
