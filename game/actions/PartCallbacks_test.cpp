#include "game/actions/PartCallbacks.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/BladeSweep.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/Blasts.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sounds play on the real sound thing and the sparks start emitters of a
// loaded particle type.
struct PartCallbacksTest : actiontest::ActionNeighboursTest {
    BladeServices savedBlade = gBladeServices;
    BladeColour savedColours[5];
    uint32_t savedRandom[2] = {gPartCallbackRandom, gPartCallbackFloatRandom};
    std::unique_ptr<EffectPart> part = std::make_unique<EffectPart>();
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    PartCallbacksTest()
    {
        for (int32_t i = 0; i < 5; ++i)
            savedColours[i] = gBladeColours[i];
        *part = EffectPart{};
    }
    ~PartCallbacksTest() override
    {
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
    UseSamples({"kubo_PLOP"});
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
    const std::vector<std::string> plops(3, "kubo_PLOP");
    EXPECT_EQ(Started(), plops) << "each landing plops";
}

TEST_F(PartCallbacksTest, DeflectSparksNeedABladeColourAndBothLocators)
{
    static float base[16], tip[16];
    base[12] = 0.0f, tip[12] = 2.0f;
    gBladeServices.typeLocators = [](const CharacterInstance*, int32_t, const float** b, const float** t) {
        *b = base, *t = tip;
        return int32_t(1);
    };
    const int32_t sparks = UseParticleTypes({"DeflectSparks"})[0];
    ASSERT_GT(sparks, 0);
    const auto started = [sparks] { return EmittersOf(sparks); };
    gBladeColours[1].effects[0] = int16_t(sparks);
    c->bladeColour[0] = kBladeNoColour;
    Character_BladeDeflectSparks(c.get());
    EXPECT_TRUE(started().empty()) << "no blade colour";
    c->bladeColour[0] = 1;
    Character_BladeDeflectSparks(c.get());
    EXPECT_TRUE(started().empty()) << "the frame marks do not ask for sparks";
    c->actionMarks2 = kMarksDeflectSparks;
    Character_BladeDeflectSparks(c.get());
    std::vector<float> xs;
    for (const auto& at : started())
        xs.push_back(at[0]);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 1.0f, 2.0f})) << "base, midpoint, tip";
    const size_t shown = started().size();
    gBladeColours[1].effects[0] = -1;
    Character_BladeDeflectSparks(c.get());
    EXPECT_EQ(started().size(), shown) << "a colour row without a spark effect";
    gBladeColours[1].effects[0] = int16_t(sparks);
    gBladeServices.typeLocators = [](const CharacterInstance*, int32_t, const float**, const float**) { return int32_t(0); };
    Character_BladeDeflectSparks(c.get());
    EXPECT_EQ(started().size(), shown) << "the model lacks a locator";
}

} // namespace
