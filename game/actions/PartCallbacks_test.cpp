#include "game/actions/PartCallbacks.h"

#include "game/actions/BladeSweep.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/Blasts.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<float>> gSparks;
std::vector<std::string> gSounds;

struct PartCallbacksTest : ::testing::Test {
    PartCallbackServices saved = gPartCallbackServices;
    BladeServices savedBlade = gBladeServices;
    BladeColour savedColours[5];
    uint32_t savedRandom[2] = {gPartCallbackRandom, gPartCallbackFloatRandom};
    std::unique_ptr<EffectPart> part = std::make_unique<EffectPart>();
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    PartCallbacksTest()
    {
        for (int32_t i = 0; i < 5; ++i)
            savedColours[i] = gBladeColours[i];
        gSparks.clear();
        gSounds.clear();
        gPartCallbackServices = PartCallbackServices{};
        gPartCallbackServices.spawnEffect = [](int32_t, const float* at) { gSparks.push_back({at[0], at[1], at[2]}); };
        gPartCallbackServices.playNamed = [](const char* name, const float*) { gSounds.push_back(name); };
        *part = EffectPart{};
    }
    ~PartCallbacksTest() override
    {
        gPartCallbackServices = saved;
        gBladeServices = savedBlade;
        for (int32_t i = 0; i < 5; ++i)
            gBladeColours[i] = savedColours[i];
        gPartCallbackRandom = savedRandom[0];
        gPartCallbackFloatRandom = savedRandom[1];
    }
};

TEST_F(PartCallbacksTest, TheProjectileTumblesAboutTwoDifferentAxes)
{
    for (uint32_t seed = 1; seed < 200; ++seed) {
        gPartCallbackRandom = seed * 7919u;
        part->flags = kPartCallbackBit14;
        PartCB_ProjectileStart(part.get());
        EXPECT_EQ(part->flags, kPartTumbling);
        EXPECT_GE(part->tumbleAxis1, 1);
        EXPECT_LE(part->tumbleAxis1, 3);
        EXPECT_GE(part->tumbleAxis2, 1);
        EXPECT_LE(part->tumbleAxis2, 3);
        EXPECT_NE(part->tumbleAxis1, part->tumbleAxis2);
        EXPECT_LE(std::abs(part->tumbleRate1), 65536);
    }
}

TEST_F(PartCallbacksTest, TheProjectileEndsInAnExplosionAndADroppingLingersByItsKind)
{
    Blasts_Clear();
    const int32_t before = Blasts_NextIndex();
    part->position[0] = 3.0f;
    PartCB_ProjectileEnd(part.get(), 0);
    EXPECT_NE(Blasts_NextIndex(), before) << "a blast was added";
    Blasts_Clear();
    struct Case {
        int32_t kind;
        float linger;
    } cases[] = {{0, 5.0f}, {1, 2.5f}, {2, 10.0f}};
    for (const Case& k : cases) {
        part->kind = k.kind;
        PartCB_DroppingLanded(part.get());
        EXPECT_EQ(part->lifeLeft, k.linger) << k.kind;
    }
    ASSERT_EQ(gSounds.size(), 3u);
    EXPECT_EQ(gSounds[0], "kubo_PLOP");
}

TEST_F(PartCallbacksTest, DeflectSparksNeedABladeColourAndBothLocators)
{
    static float base[16], tip[16];
    base[12] = 0.0f, tip[12] = 2.0f;
    gBladeServices.typeLocators = [](const CharacterInstance*, int32_t, const float** b, const float** t) {
        *b = base, *t = tip;
        return int32_t(1);
    };
    gBladeColours[1].effects[0] = 44;
    c->bladeColour[0] = kBladeNoColour;
    Character_BladeDeflectSparks(c.get());
    EXPECT_TRUE(gSparks.empty()) << "no blade colour";
    c->bladeColour[0] = 1;
    Character_BladeDeflectSparks(c.get());
    EXPECT_TRUE(gSparks.empty()) << "the frame marks do not ask for sparks";
    c->actionMarks2 = kMarksDeflectSparks;
    Character_BladeDeflectSparks(c.get());
    ASSERT_EQ(gSparks.size(), 3u);
    EXPECT_EQ(gSparks[0][0], 0.0f);
    EXPECT_EQ(gSparks[1][0], 1.0f) << "base, midpoint, tip";
    EXPECT_EQ(gSparks[2][0], 2.0f);
    gSparks.clear();
    gBladeColours[1].effects[0] = -1;
    Character_BladeDeflectSparks(c.get());
    EXPECT_TRUE(gSparks.empty()) << "a colour row without a spark effect";
    gBladeColours[1].effects[0] = 44;
    gBladeServices.typeLocators = [](const CharacterInstance*, int32_t, const float**, const float**) { return int32_t(0); };
    Character_BladeDeflectSparks(c.get());
    EXPECT_TRUE(gSparks.empty()) << "the model lacks a locator";
}

} // namespace
