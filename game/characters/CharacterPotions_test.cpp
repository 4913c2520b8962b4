#include "game/characters/CharacterPotions.h"
#include "game/actions/PotionEffectsTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class CharacterPotionTest : public PotionEffectTest {};

TEST_F(CharacterPotionTest, SuperStrengthRunsItsTimeAfterTheDrinkEnds)
{
    PotionRecord& r = Named("SuperStrength");
    r.time = 12.5f;
    PotionObject p{0.0f, &r};
    c_.currentIdle = -1;
    c_.idleTimer = 3.0f;
    r.startRoutine(&c_, &p);
    // The character walks a step a frame; a frame sparkled when the list's last type burst where it now stands.
    int32_t sparkled = 0;
    const auto frame = [this, &sparkled] {
        c_.position[0] += 1.0f;
        draw_.Set(0xFFFF); // the top random value every frame
        Character_UpdatePotionEffect(&c_);
        const auto bursts = BurstsOf(gPotionParticles.types[6]);
        sparkled += !bursts.empty() && bursts[0][0] == c_.position[0];
    };
    EXPECT_EQ(c_.typeBlock.action.id, kActionPotionTransformation);
    EXPECT_EQ(c_.animation.current, kAnimSuperStrength);
    // Drinking: 1.0 s, two frames, both clocks counted.
    frame();
    frame();
    EXPECT_FLOAT_EQ(c_.potionTime, 11.5f);
    frame(); // the drink ends: the time restarts
    EXPECT_EQ(c_.typeBlock.action.id, -1);
    EXPECT_EQ(EmittersOf(changeType_).size(), 1u) << "the effect table's change effect";
    EXPECT_FLOAT_EQ(c_.potionTime, 12.0f);
    int32_t frames = 0;
    while (c_.potionEffect && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 24); // 12.0 s more
    // The end puts the plain idle back.
    EXPECT_EQ(c_.currentIdle, kAnimIdle);
    EXPECT_EQ(c_.idleTimer, 0.0f);
    EXPECT_EQ(c_.potionTime, 0.0f);
    // Sparkles every running frame, from the list's last entry for the top random value.
    EXPECT_EQ(sparkled, 3 + 23) << "none on the frame the effect ran out";
    EXPECT_EQ(Sparkles(), (std::vector<size_t>{0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(CharacterPotionTest, AgeingAndInvisibilityApplyTheirMagic)
{
    PotionRecord& r = Named("Ageing");
    r.time = 2.0f;
    PotionObject p{0.0f, &r};
    c_.partsHidden = 0x3;
    r.startRoutine(&c_, &p);
    EXPECT_EQ(c_.magicEffectKind, kMagicAgeing);
    EXPECT_EQ(c_.typeBlock.action.id, kActionPotionTransformation);
    for (int32_t i = 0; i < 3; ++i)
        Character_UpdatePotionEffect(&c_);
    EXPECT_NE(c_.controlWord & kControlAged, 0u);
    EXPECT_EQ(c_.partsShown, kPartAgeing);
    EXPECT_EQ(c_.partsHidden, 0u);
    EXPECT_FLOAT_EQ(c_.potionTime, 1.5f);
    for (int32_t i = 0; i < 3; ++i)
        Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(c_.potionEffect, nullptr);
    EXPECT_EQ(c_.controlWord & kControlAged, 0u);
    EXPECT_EQ(c_.partsHidden, kPartAgeing);

    PotionRecord& v = Named("Invisibility");
    v.time = 0.5f;
    PotionObject q{0.0f, &v};
    v.startRoutine(&c_, &q);
    EXPECT_NE(c_.invisibility & kVisibleInvisible, 0u);
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(c_.potionEffect, nullptr);
    EXPECT_EQ(c_.magicEffectTime, 0.0f);
    Character_UpdateMagicEffectTimer(&c_);
    EXPECT_EQ(c_.invisibility & kVisibleInvisible, 0u);
    EXPECT_NE(c_.invisibility & kVisibleShown, 0u);
}

TEST_F(CharacterPotionTest, TransfigurationEndsWithoutARoutineAndStopsSparkling)
{
    PotionRecord& r = Named("Transfiguration");
    r.time = 1.0f;
    PotionObject p{0.0f, &r};
    r.startRoutine(&c_, &p);
    EXPECT_EQ(c_.magicEffectKind, kMagicFrog);
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(AllSparkles(), 1u);
    EXPECT_EQ(BurstsOf(gPotionParticles.types[6]).at(0)[0], 0.0f);
    // Once its time is out it sparkles no more where the character goes.
    c_.position[0] = 5.0f;
    Character_UpdatePotionEffect(&c_);
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(AllSparkles(), 1u);
    EXPECT_EQ(BurstsOf(gPotionParticles.types[6]).at(0)[0], 0.0f);
    EXPECT_EQ(c_.potionEffect, &p); // kept: nothing ends it here
}

TEST_F(CharacterPotionTest, DisguiseOnlyOutsideAreas)
{
    PotionRecord& r = Named("Guisebrew");
    PotionObject p{0.0f, &r};
    gCurrentAreaIndex = 3;
    r.startRoutine(&c_, &p);
    EXPECT_EQ(c_.potionEffect, nullptr);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gGameLoading, 0);
    EXPECT_EQ(c_.secondFlags, 0u);

    CharacterInstance other;
    other.stateFlags = 1; // second active bit clear
    other.takeOverState = 0x40;
    CharacterInstance busy;
    busy.stateFlags = 3;
    busy.takeOverState = 0x80;
    PlayerSlots[0] = &other;
    PlayerSlots[1] = &busy;
    PlayerSlots[2] = &c_;
    c_.typeId = 7;
    c_.takeOverState = 0x80;
    gCurrentAreaIndex = -1;
    r.startRoutine(&c_, &p);
    // The transformed players that are not active, and the drinker, turn back.
    EXPECT_EQ(other.takeOverState & 0xC0u, 0u);
    EXPECT_EQ(busy.takeOverState, 0x80u);
    EXPECT_EQ(c_.takeOverState & 0xC0u, 0u);
    EXPECT_EQ(c_.potionEffect, &p);
    EXPECT_FLOAT_EQ(c_.potionTime, 1.0e9f);
    EXPECT_EQ(c_.secondFlags & kSecondFlagChoicePending, kSecondFlagChoicePending);
    EXPECT_TRUE(ChoiceMenuShown());
    // Only the drinker's choice is kept, and the game starts loading.
    EXPECT_EQ(gPlayerSnapshot.types[0], 0xFFFF);
    EXPECT_EQ(gPlayerSnapshot.types[1], 0xFFFF);
    EXPECT_EQ(gPlayerSnapshot.types[2], 7);
    EXPECT_EQ(gGameLoading, 1);
    // The drink stage does not apply and the effect never runs out.
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(c_.potionEffect, &p);
}

TEST_F(CharacterPotionTest, NothingWithoutAPotionOrItsType)
{
    PotionObject p{0.0f, nullptr};
    c_.potionEffect = &p;
    c_.potionTime = 1.0f;
    Character_UpdatePotionEffect(&c_);
    EXPECT_FLOAT_EQ(c_.potionTime, 1.0f);
    Character_UpdatePotionEffect(nullptr);
    Potion_StartSuperStrength(&c_, nullptr);
    Potion_StartDisguise(nullptr, &p);
    EXPECT_EQ(c_.typeBlock.action.id, -1);
    PotionRecord& r = Named("Explode");
    r.time = 5.0f;
    p.type = &r;
    gPotionParticles.count = 0;
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(AllSparkles(), 0u);
}

} // namespace
