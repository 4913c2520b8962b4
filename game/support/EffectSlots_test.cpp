/*
 * Tests how a text file of key and effect names fills the effect slot table, and how slots and
 * references are then spawned. The fixture supplies three particle definitions and one known
 * visual effect, named vfx_glow, and writes the text under a file root of its own. Started effects
 * are copied to gStarts and camera queries counted in gCameraCalls, so a test can tell a refused
 * spawn from a real one.
 */
#include "game/support/EffectSlots.h"

#include "game/gizmos/GizmoDig.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps its own copy of the matrix, since the hook is handed only a pointer to it.
struct VfxStart {
    int32_t definition;
    float matrix[16];
};
std::vector<VfxStart> gStarts;
int32_t gCameraCalls = 0;

// Saves the name list, the services and the current world, then restores them, because several
// tests point gCurrentWorld at a local variable.
class EffectSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedNames_ = effectNames;
        savedServices_ = gEffectServices;
        savedWorld_ = gCurrentWorld;
        // Particle types 1 and 2 by name (entry 0 is not a named entry).
        std::strcpy(defs_[1].name, "spark_blue");
        std::strcpy(defs_[2].name, "bubble");
        for (int i = 0; i < 3; ++i)
            entries_[i] = &defs_[i];
        // The count includes the unnamed entry 0, so "spark_blue" resolves to 1 and "bubble" to 2.
        effectNames.entries = entries_;
        effectNames.count = 3;
        gEffectServices = EffectServices{};
        gEffectServices.findVfx = [](const char* name) { return std::strcmp(name, "vfx_glow") == 0 ? 7 : -1; };
        gEffectServices.startVfx = [](int32_t d, const float* m, int32_t, int32_t) {
            VfxStart s{d, {}};
            std::memcpy(s.matrix, m, sizeof s.matrix);
            gStarts.push_back(s);
        };
        gEffectServices.camera = [](float* p, float* f) {
            ++gCameraCalls;
            p[0] = p[1] = p[2] = 0.0f;
            f[0] = f[1] = 0.0f;
            f[2] = 1.0f;
            return true;
        };
        gStarts.clear();
        gCameraCalls = 0;
        // Zeros are not the empty state, so a test that finds empty slots proves that loading
        // wrote them.
        std::memset(gEffectSlots, 0, sizeof gEffectSlots);
    }
    void TearDown() override
    {
        effectNames = savedNames_;
        gEffectServices = savedServices_;
        gCurrentWorld = savedWorld_;
        // All bits set leaves the flags at 0xFFFF, the value that the first test expects of an
        // empty slot.
        std::memset(gEffectSlots, 0xFF, sizeof gEffectSlots);
    }
    void Load(const std::string& text, int16_t kind)
    {
        // Writes to the same path each time, so a second call in one test replaces the text before
        // loading it again.
        root_.Write("stuff\\ParticleEffectTypes.txt", text);
        EffectSlots_Load("stuff\\ParticleEffectTypes.txt", kind);
    }

    ry::test::FileLayerRoot root_;
    EffectDefinition defs_[3] = {};
    EffectDefinition* entries_[3] = {};
    EffectNameList savedNames_;
    EffectServices savedServices_;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(EffectSlotsTest, EverySlotStartsEmptyAndAMissingFileLeavesThemSo)
{
    EffectSlots_Load("stuff\\none.txt", 1);
    for (const EffectRef& r : gEffectSlots) {
        EXPECT_EQ(r.index, kEffectNone);
        EXPECT_EQ(r.flags, 0xFFFF);
    }
}

TEST_F(EffectSlotsTest, KeysFillTheirFirstQualifyingRowOnly)
{
    Load("GizMagic_Purple bubble\n"
         "Transform1 spark_blue extra words\n"
         "Rain vfx_glow\n"
         "JustOneWord\n"
         "NotAKey bubble\n"
         "GizSpellIt_Click unknown_name\n",
         1);
    // Slot 30 holds particle type 2 with the kEffectRefVfx bit clear; the Rain line below resolves
    // to 7 with the bit set, as findVfx supplied it.
    EXPECT_EQ(gEffectSlots[30].index, 2);
    EXPECT_EQ(gEffectSlots[30].flags & kEffectRefVfx, 0);
    for (int s : {31, 32, 33})
        EXPECT_EQ(gEffectSlots[s].index, kEffectNone) << s;
    // The words after the effect name on the Transform1 line are ignored.
    EXPECT_EQ(gEffectSlots[122].index, 1); // row 117
    EXPECT_EQ(gEffectSlots[123].index, kEffectNone);
    EXPECT_EQ(gEffectSlots[kEffectSlotRain].index, 7);
    EXPECT_TRUE(gEffectSlots[kEffectSlotRain].flags & kEffectRefVfx);
    EXPECT_EQ(gEffectSlots[0].index, kEffectNone);
    for (int s = 2; s <= 6; ++s)
        EXPECT_EQ(gEffectSlots[s].index, kEffectNone) << s;
    // Key row 25 belongs to slot 30, the same distance of 5 as between row 117 and slot 122.
    EXPECT_STREQ(gEffectKeyNames[25], "bubble");
}

TEST_F(EffectSlotsTest, GameKindDecidesWhichRowsQualify)
{
    const std::string text = "MindControlSpark bubble\nGizMagic_Red bubble\nSplash bubble\n";
    Load(text, 1);
    EXPECT_EQ(gEffectSlots[112].index, kEffectNone); // kind 3 under kind 1
    EXPECT_EQ(gEffectSlots[29].index, 2);
    EXPECT_EQ(gEffectSlots[104].index, 2);
    // Kind 0 also accepts the row that kind 1 refused.
    Load(text, 0);
    EXPECT_EQ(gEffectSlots[112].index, 2);
    Load(text, 3);
    EXPECT_EQ(gEffectSlots[112].index, 2);
    // The slot was filled under kind 1, so finding it empty shows that a load clears earlier
    // results.
    EXPECT_EQ(gEffectSlots[29].index, kEffectNone);
}

TEST_F(EffectSlotsTest, NamesOfTwentyTwoCharactersAreIgnored)
{
    // The 21-character name is the longest that the test expects to work; the second line has one
    // character more.
    std::strcpy(defs_[2].name, "abcdefghijklmnopqrstu"); // 21 characters
    Load("Splash abcdefghijklmnopqrstu\nSplash abcdefghijklmnopqrstuv\n", 0);
    EXPECT_EQ(gEffectSlots[104].index, 2); // the second line kept the slot as it was
}

// A slot of the table spawns its reference; the dig's installed effect hook
// reaches the same table, and a slot outside it spawns nothing.
TEST_F(EffectSlotsTest, SlotsSpawnTheirReferenceAndTheDigReachesThem)
{
    const GizmoDigCharacterHooks savedDig = gGizmoDigCharacter;
    gGizmoDigCharacter = GizmoDigCharacterHooks{};
    GizmoDigCharacter_Install();
    WorldInfo world;
    // Spawning is refused without a current world, so it must be set before the hook is called.
    gCurrentWorld = &world;
    gEffectSlots[44] = EffectRef{5, kEffectRefVfx};
    gEffectSlots[45] = EffectRef{kEffectNone, 0};
    const float at[3] = {4, 5, 6};
    gGizmoDigCharacter.spawnEffect(44, at);
    gGizmoDigCharacter.spawnEffect(45, at);
    // -1 and kEffectSlots are the first indices outside the table at each end; with the empty slot
    // 45, that leaves a single start.
    EXPECT_EQ(Effect_SpawnSlot(-1, at), 0u);
    EXPECT_EQ(Effect_SpawnSlot(kEffectSlots, at), 0u);
    ASSERT_EQ(gStarts.size(), 1u);
    EXPECT_EQ(gStarts[0].definition, 5);
    EXPECT_EQ(gStarts[0].matrix[12], 4.0f);
    EXPECT_EQ(gStarts[0].matrix[14], 6.0f);
    gGizmoDigCharacter = savedDig;
}

TEST_F(EffectSlotsTest, ReferencesAreRefusedOrStartedByTheirKind)
{
    const float at[3] = {1, 2, 3};
    EXPECT_EQ(Effect_SpawnRef(EffectRef{7, kEffectRefVfx}, at, 0), 0u); // no level
    WorldInfo world;
    gCurrentWorld = &world;
    // An empty index is refused whether or not the reference is marked as a visual effect.
    EXPECT_EQ(Effect_SpawnRef(EffectRef{kEffectNone, 0}, at, 0), 0u);
    EXPECT_EQ(Effect_SpawnRef(EffectRef{kEffectNone, kEffectRefVfx}, at, 0), 0u);
    EXPECT_EQ(Effect_SpawnRef(EffectRef{7, kEffectRefVfx}, nullptr, 0), 0u);
    EXPECT_EQ(Effect_SpawnRefXYZ(EffectRef{7, kEffectRefVfx}, 1, 2, 3, 0), 1u);
    ASSERT_EQ(gStarts.size(), 1u);
    EXPECT_EQ(gStarts[0].definition, 7);
    // An identity matrix with the position in elements 12 to 14.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(gStarts[0].matrix[i], expected[i]) << i;
    EXPECT_EQ(Effect_Spawn(-1, at, 0), 0u);
    EXPECT_EQ(Effect_EmitBurst(1, at, 0, nullptr), 0u);
    EXPECT_EQ(Effect_EmitBurstTurned(1, at, 3, nullptr), 0u);
    EXPECT_EQ(Effect_StartEmitter(1, at, nullptr, nullptr), 0u);
    // The lookup ignores case: the definition is stored as "bubble".
    EXPECT_EQ(Effect_FindParticleType("BUBBLE"), 2);
    EXPECT_EQ(Effect_FindParticleType(nullptr), -1);
}

TEST_F(EffectSlotsTest, RainNeedsTheLevelsRainFlag)
{
    WorldInfo world;
    LevelRecord level;
    world.level = &level;
    // The level has no rain flag yet, so the update must stop before asking for the camera.
    Effect_UpdateRain(&world, 1);
    EXPECT_EQ(gCameraCalls, 0);
    // With 0x4000 set the camera is queried once, which is how the test sees that the flag let the
    // update through.
    level.flags = 0x4000;
    Effect_UpdateRain(&world, -1); // the particle system ignores a type it cannot emit
    EXPECT_EQ(gCameraCalls, 1);
}

} // namespace
