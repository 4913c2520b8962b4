/*
 * Checks the part callbacks and the blade's deflect sparks against a fixture that owns one part
 * and one character. The fixture copies the blade colours and both random states before a test
 * body runs and writes them back afterwards, so a test may overwrite these globals freely. The
 * cases cover the tumble's axes and flag bits, the blast at a projectile's end, the linger for
 * each kind tried, and a spark request that shows nothing.
 */
#include "game/actions/PartCallbacks.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/characters/BladeSweep.h"
#include "game/characters/DeflectSparks.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/Blasts.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"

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
    BladeColour savedColours[5];
    // Initialised with the fixture, so it holds the states from before the test reseeds them.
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
        for (int32_t i = 0; i < 5; ++i)
            gBladeColours[i] = savedColours[i];
        gPartCallbackRandom = savedRandom[0];
        gPartCallbackFloatRandom = savedRandom[1];
    }
};

TEST_F(PartCallbacksTest, TheProjectileTumblesAboutTwoDifferentAxes)
{
    for (uint32_t seed = 1; seed < 200; ++seed) {
        // Only the axis state is reseeded; the float state runs on from pass to pass, so the rates
        // vary too.
        gPartCallbackRandom = seed * 7919u;
        part->flags = PART_STATE_LIVE;
        // Bit 14 goes in to prove that the callback clears it, the stop bit to prove that
        // unrelated bits survive.
        part->partFlags = kPartCallbackBit14 | PART_STOP_AT_HIT;
        PartCB_ProjectileStart(part.get());
        EXPECT_EQ(part->partFlags, PART_TUMBLE | PART_STOP_AT_HIT) << "the part system tumbles it";
        EXPECT_EQ(part->flags, PART_STATE_LIVE) << "its state is left alone";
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
    // Taken after the clear, so a changed index can only come from the projectile's end.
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
    // One sound for each of the three cases above, none from the explosion.
    const std::vector<std::string> plops(3, "kubo_PLOP");
    EXPECT_EQ(Started(), plops) << "each landing plops";
}

TEST_F(PartCallbacksTest, DeflectSparksNeedTheTypesOwnBladeLocators)
{
    // Everything but the type's own base and tip locators asks for sparks: no type names them, so none show.
    const int32_t sparks = UseParticleTypes({"DeflectSparks"})[0];
    // The id is stored below as an effect of blade colour 1, so a failed load must stop the test
    // here.
    ASSERT_GT(sparks, 0);
    gBladeColours[1].effects[0] = int16_t(sparks);
    c->bladeColour[0] = 1;
    c->actionMarks2 = kMarksDeflectSparks;
    // Sets element 12 to 0 for the first locator and 2 for the second, so the two don't coincide
    // and a zero blade length can't explain the missing sparks.
    for (int32_t slot = 0; slot < 2; ++slot)
        c->typeBlock.locators[slot][12] = float(slot) * 2.0f;
    Character_BladeDeflectSparks(c.get());
    EXPECT_TRUE(EmittersOf(sparks).empty());
}

} // namespace
