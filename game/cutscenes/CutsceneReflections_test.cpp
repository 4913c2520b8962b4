#include "game/cutscenes/CutsceneReflections.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/Terrain.h"
#include "game/levels/GroundProbe.h"
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include "ry2api/ry3d/ryrenderstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

struct Mirrored {
    const RyHSpecial* special;
    float matrix[16];
};
std::vector<Mirrored> gMirrored;
std::vector<std::string> gPasses;
int32_t gReflectionsOn = 1;

// A real physics floor under the objects, a terrain type whose "reflect"
// flag the cases switch, and the game camera at the origin.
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
        gMirrored.clear();
        gPasses.clear();
        gReflectionsOn = 1;
        CutsceneReflectionServices& s = gCutsceneReflectionServices;
        s.reflectionsOn = [] { return gReflectionsOn; };
        s.drawSpecial = [](const RyHSpecial* special, const float* m) {
            Mirrored d{special, {}};
            std::memcpy(d.matrix, m, sizeof d.matrix);
            gMirrored.push_back(d);
            gPasses.push_back(ryRndrOverrideFlag ? "draw in pass " + std::to_string(ryRndrOverrideMode) : "draw");
        };

        special_.namePtr = "lamp";
        display_.specialCount = 1;
        display_.specials = &special_;
        scene_.displayRecord = &display_;
        std::memset(static_cast<void*>(&instance_), 0, sizeof instance_);
        std::memset(static_cast<void*>(&state_), 0, sizeof state_);
        state_.special = {&scene_, &special_};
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
    RySpecial special_{};
    RySceneDisplay display_{};
    RyGScene scene_{};
    SceneAnimNodeState state_;
    SceneAnimInstance instance_;
};

TEST_F(CutsceneReflectionTest, AnObjectOverReflectingGroundWithinRangeIsDrawnMirroredInTheOverridePass)
{
    float m[16];
    Placed(m, 1.0f, 0.9f, 2.0f); // 0.4 above the plate's top at 0.5
    CutsceneActor_DrawReflection(&instance_, 0, m);
    ASSERT_EQ(gMirrored.size(), 1u);
    EXPECT_EQ(gPasses, (std::vector<std::string>{"draw in pass 0"}));
    EXPECT_EQ(ryRndrOverrideFlag, 0u) << "the override pass ends after the mirror image";
    EXPECT_EQ(gMirrored[0].special, &state_.special) << "the node's own object";
    const float* r = gMirrored[0].matrix;
    const float want[16] = {0.6f, -0.8f, 0, 0, -0.8f, -0.6f, 0, 0, 0, -0.0f, 1, 0, 1.0f, 0.1f, 2.0f, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r[i], want[i], 1e-4f) << "element " << i << ": each axis row's y negated, y mirrored in 0.5";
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
        gMirrored.clear();
        CutsceneActor_DrawReflection(&instance_, 0, m);
        EXPECT_TRUE(gMirrored.empty());
    }
    Collision_SetWorld(scene);
    float m[16];
    Placed(m, 1.0f, 0.9f, 0.0f);
    CutsceneActor_DrawReflection(&instance_, 1, m);
    CutsceneActor_DrawReflection(&instance_, -1, m);
    CutsceneActor_DrawReflection(nullptr, 0, m);
    CutsceneActor_DrawReflection(&instance_, 0, nullptr);
    EXPECT_TRUE(gMirrored.empty()) << "no such node, no instance or no matrix";
}

TEST_F(CutsceneReflectionTest, AFirstGroupObjectIsMirroredAsThePairedHandleOfTheWorld)
{
    std::vector<uint8_t> arena(kSpecialNamePoolBytes + 64);
    uint8_t* cursor = arena.data();
    SpecialNames_Init(kBuiltInSpecialNames, &cursor, arena.data() + arena.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    const int32_t first = 114; // the first pair group's first entry, paired with 134
    special_.namePtr = SpecialNames_GetName(first);
    std::vector<SpecialHandle> handles(SpecialNames_Count());
    RySpecial pairSpecial{};
    handles[SpecialNames_MapPair(first)].special = {&scene_, &pairSpecial};
    WorldInfo world;
    world.specialHandles = handles.data();
    gCurrentWorld = &world;

    float m[16];
    Placed(m, 1.0f, 0.9f, 0.0f);
    CutsceneActor_DrawReflection(&instance_, 0, m);
    ASSERT_EQ(gMirrored.size(), 1u);
    EXPECT_EQ(gMirrored[0].special, &handles[134].special);

    special_.namePtr = "save_icon"; // a name outside the group mirrors itself
    gMirrored.clear();
    CutsceneActor_DrawReflection(&instance_, 0, m);
    ASSERT_EQ(gMirrored.size(), 1u);
    EXPECT_EQ(gMirrored[0].special, &state_.special);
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
