/*
 * Checks that loading the effect table file fills slots through the key rows, and that spawn calls
 * turn slots and references into placed effects or return 0. The fixture swaps in its own particle
 * names, a two-definition effect script and a level container, but leaves gCurrentWorld alone
 * until a test points it at world_, because spawning a placed effect needs a level. Table tests
 * call Load and read gEffectSlots; spawn tests pass references or write slots directly and read
 * the outcome through Started. Rain is checked through the burst emitter of a particle type made
 * for the test.
 */
#include "game/levels/EffectSlots.h"

#include "game/camera/GameCamera.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The real placed-effect store (the effect scripts "Other" and "vfx_glow",
// definitions 0 and 1) and a level whose container holds the effect set.
class EffectSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedNames_ = effectNames;
        savedWorld_ = gCurrentWorld;
        // Particle types 1 and 2 by name (entry 0 is not a named entry).
        std::strcpy(defs_[1].name, "spark_blue");
        std::strcpy(defs_[2].name, "bubble");
        // The place in entries_ is the particle type number, so "spark_blue" resolves to 1 and
        // "bubble" to 2 in the tests below.
        for (int i = 0; i < 3; ++i)
            entries_[i] = &defs_[i];
        effectNames.entries = entries_;
        effectNames.count = 3;
        EffectScript_Init(false);
        // A definition without commands never starts: each waits on one particle.
        std::string text = "Begin Other\nParticle none 0 0 1\nEnd\nBegin vfx_glow\nParticle none 0 0 1\nEnd\n";
        EffectScriptTest_LoadText(text);
        thing_ = new VfxThing(&container_);
        thing_->set = VfxSet_Create();
        container_.vfxThing = thing_;
        world_.container = &container_;
        // Zeroed rather than set to 0xFF, so that a load which did not empty the slots itself
        // would show up as index 0.
        std::memset(gEffectSlots, 0, sizeof gEffectSlots);
    }
    void TearDown() override
    {
        effectNames = savedNames_;
        gCurrentWorld = savedWorld_;
        // Detached before the delete: container_ is a member and outlives this function, so it
        // must not keep a dangling pointer.
        container_.vfxThing = nullptr;
        delete thing_;
        EffectScript_Release();
        // All bytes 0xFF give index 0xFFFF, the same empty state that a load starts from.
        std::memset(gEffectSlots, 0xFF, sizeof gEffectSlots);
    }
    void Load(const std::string& text, int16_t kind)
    {
        root_.Write("stuff\\ParticleEffectTypes.txt", text);
        EffectSlots_Load("stuff\\ParticleEffectTypes.txt", kind);
    }
    // The placed effects started so far, in instance order.
    std::vector<const VfxInstance*> Started() const
    {
        std::vector<const VfxInstance*> out;
        // A negative definition marks an unused instance. The pointers reach into thing_->set, so
        // they are for use within the test body only.
        for (const VfxInstance& i : thing_->set->instances)
            if (i.definition >= 0)
                out.push_back(&i);
        return out;
    }

    ry::test::FileLayerRoot root_;
    EffectDefinition defs_[3] = {};
    EffectDefinition* entries_[3] = {};
    EffectNameList savedNames_;
    WorldInfo* savedWorld_ = nullptr;
    LevelContainer container_{"Level", nullptr};
    VfxThing* thing_ = nullptr;
    WorldInfo world_;
};

TEST_F(EffectSlotsTest, EverySlotStartsEmptyAndAMissingFileLeavesThemSo)
{
    EffectSlots_Load("stuff\\none.txt", 1);
    for (const EffectRef& r : gEffectSlots) {
        EXPECT_EQ(r.index, kEffectNone);
        // An empty slot has the placed-effect bit set as well, so the index has to be checked
        // before the flag means anything.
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
    EXPECT_EQ(gEffectSlots[30].index, 2);
    EXPECT_EQ(gEffectSlots[30].flags & kEffectRefVfx, 0);
    for (int s : {31, 32, 33})
        EXPECT_EQ(gEffectSlots[s].index, kEffectNone) << s;
    // Words after the effect name do not matter: "extra words" still leaves slot 122 with
    // spark_blue, type 1.
    EXPECT_EQ(gEffectSlots[122].index, 1); // row 117
    EXPECT_EQ(gEffectSlots[123].index, kEffectNone);
    EXPECT_EQ(gEffectSlots[kEffectSlotRain].index, 1) << "the placed effect of that name";
    EXPECT_TRUE(gEffectSlots[kEffectSlotRain].flags & kEffectRefVfx);
    EXPECT_EQ(gEffectSlots[0].index, kEffectNone);
    for (int s = 2; s <= 6; ++s)
        EXPECT_EQ(gEffectSlots[s].index, kEffectNone) << s;
    // Names are kept by key row and not by slot: the line that filled slot 30 left its name in row
    // 25.
    EXPECT_STREQ(gEffectKeyNames[25], "bubble");
}

TEST_F(EffectSlotsTest, GameKindDecidesWhichRowsQualify)
{
    const std::string text = "MindControlSpark bubble\nGizMagic_Red bubble\nSplash bubble\n";
    Load(text, 1);
    EXPECT_EQ(gEffectSlots[112].index, kEffectNone); // kind 3 under kind 1
    EXPECT_EQ(gEffectSlots[29].index, 2);
    EXPECT_EQ(gEffectSlots[104].index, 2);
    // Kind 0 lets rows of every kind through, so the kind 3 row that was refused above now fills
    // slot 112.
    Load(text, 0);
    EXPECT_EQ(gEffectSlots[112].index, 2);
    Load(text, 3);
    EXPECT_EQ(gEffectSlots[112].index, 2);
    // Slot 29 held 2 after the first load, so finding it empty also shows that a load clears what
    // earlier ones left.
    EXPECT_EQ(gEffectSlots[29].index, kEffectNone);
}

TEST_F(EffectSlotsTest, NamesOfTwentyTwoCharactersAreIgnored)
{
    std::strcpy(defs_[2].name, "abcdefghijklmnopqrstu"); // 21 characters
    // With its terminator, a name of 21 characters exactly fills the 22 bytes of a gEffectKeyNames
    // row; one more character no longer fits.
    Load("Splash abcdefghijklmnopqrstu\nSplash abcdefghijklmnopqrstuv\n", 0);
    EXPECT_EQ(gEffectSlots[104].index, 2); // the second line kept the slot as it was
}

// A slot of the table spawns its reference, an empty one nothing, and a slot
// outside the table nothing.
TEST_F(EffectSlotsTest, SlotsSpawnTheirReference)
{
    gCurrentWorld = &world_;
    gEffectSlots[44] = EffectRef{1, kEffectRefVfx};
    gEffectSlots[45] = EffectRef{kEffectNone, 0};
    const float at[3] = {4, 5, 6};
    // The first effect started returns 1, which keeps 0 free to mean that nothing was spawned.
    EXPECT_EQ(Effect_SpawnSlot(44, at), 1u);
    EXPECT_EQ(Effect_SpawnSlot(45, at), 0u);
    EXPECT_EQ(Effect_SpawnSlot(-1, at), 0u);
    EXPECT_EQ(Effect_SpawnSlot(kEffectSlots, at), 0u);
    const auto started = Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->definition, 1);
    EXPECT_EQ(started[0]->matrix[12], 4.0f);
    EXPECT_EQ(started[0]->matrix[14], 6.0f);
}

TEST_F(EffectSlotsTest, ReferencesAreRefusedOrStartedByTheirKind)
{
    const float at[3] = {1, 2, 3};
    // The same reference succeeds further down once gCurrentWorld is set, so the missing level
    // alone causes this refusal.
    EXPECT_EQ(Effect_SpawnRef(EffectRef{1, kEffectRefVfx}, at, 0), 0u); // no level
    gCurrentWorld = &world_;
    EXPECT_EQ(Effect_SpawnRef(EffectRef{kEffectNone, 0}, at, 0), 0u);
    EXPECT_EQ(Effect_SpawnRef(EffectRef{kEffectNone, kEffectRefVfx}, at, 0), 0u);
    EXPECT_EQ(Effect_SpawnRef(EffectRef{1, kEffectRefVfx}, nullptr, 0), 0u);
    // A refused call must not leave a half-started instance behind either.
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(Effect_SpawnRefXYZ(EffectRef{1, kEffectRefVfx}, 1, 2, 3, 0), 1u);
    const auto started = Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->definition, 1);
    // An identity matrix with the position in elements 12 to 14.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(started[0]->matrix[i], expected[i]) << i;
    // The particle calls refuse a negative type, a zero amount, a null matrix and a pair of null
    // vectors.
    EXPECT_EQ(Effect_Spawn(-1, at, 0), 0u);
    EXPECT_EQ(Effect_EmitBurst(1, at, 0, nullptr), 0u);
    EXPECT_EQ(Effect_EmitBurstTurned(1, at, 3, nullptr), 0u);
    EXPECT_EQ(Effect_StartEmitter(1, at, nullptr, nullptr), 0u);
    // The lookup ignores case.
    EXPECT_EQ(Effect_FindParticleType("BUBBLE"), 2);
    EXPECT_EQ(Effect_FindParticleType(nullptr), -1);
}

// Rain falls from two units ahead of the default camera, only in a level
// with the rain flag.
TEST_F(EffectSlotsTest, RainFallsAheadOfTheCameraInARainLevel)
{
    ParticleSystemScope scope;
    ParticleType* rain = Particles_CreateType();
    ASSERT_NE(rain, nullptr);
    int32_t type = -1;
    // Effect_UpdateRain takes a type number while creation returns a pointer, so the number is
    // found by searching the type slots.
    for (int32_t i = 0; i < PARTICLE_TYPE_SLOTS && type < 0; ++i)
        if (Particles_TypeAt(i) == rain)
            type = i;
    ASSERT_GE(type, 0);
    GameCamera camera{};
    GameCamera* const savedCamera = gGameCamDefault;
    gGameCamDefault = &camera;
    camera.output[12] = 1.0f;
    camera.output[13] = 2.0f;
    camera.output[14] = 3.0f;
    camera.axes[8] = 1.0f; // looking along +z
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.1f;
    LevelRecord level;
    world_.level = &level;
    // Looked up afresh on each call, as the emitter only comes into being during the second rain
    // update.
    const auto burst = [&] { return Particles_EmitterAt(rain->burstEmitters[0]); };

    Effect_UpdateRain(&world_, type);
    EXPECT_EQ(burst(), nullptr) << "no rain flag";
    level.flags = 0x4000;
    Effect_UpdateRain(&world_, type);
    ASSERT_NE(burst(), nullptr);
    EXPECT_FLOAT_EQ(burst()->spawnOrigin[0], 1.0f);
    EXPECT_FLOAT_EQ(burst()->spawnOrigin[1], 2.0f);
    // Camera z 3 plus two units along the +z view direction gives 5; x and y stay at the camera's
    // own values.
    EXPECT_FLOAT_EQ(burst()->spawnOrigin[2], 5.0f);

    Game_FrameTime = savedFrame;
    gGameCamDefault = savedCamera;
}

} // namespace
