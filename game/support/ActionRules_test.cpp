/*
 * Runs the ride animation choice, the fatal fall rescue and the flash timer on bare characters.
 * Each test puts its own values into game globals and restores the saved copies in its last lines,
 * which are still reached after a failure because EXPECT checks carry on.
 */
#include "game/support/ActionRules.h"

#include "game/characters/CharacterInstance.h"
#include "game/support/Extras.h"
#include "game/support/GameMaths.h"

#include <gtest/gtest.h>

namespace {

TEST(ActionRules, SnowballRideAnimation)
{
    ActionRuleServices saved = gActionRules;
    gActionRules.snowball = 40;
    gActionRules.broom = 41;
    gActionRules.hasFrameOnChannel = [](const CharacterInstance*, int32_t channel) { return channel == 0 ? 1 : 0; };
    CharacterInstance c;
    GamePadState pad;
    c.typeBlock.control = &pad;
    c.typeId = 40;
    int32_t animation = -1;
    // Exactly zero counts as standing still and gives 376; a push as small as 0.01 already gives
    // 373.
    pad.stickMagnitude = 0.0f;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, 376);
    pad.stickMagnitude = 0.01f;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, 373);
    c.typeId = 41;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, 137);
    c.typeId = 99;
    // Type 99 matches no ride set here, so the odd starting value proves the output is left
    // untouched.
    animation = -5;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, -5);
    gActionRules = saved;
}

TEST(ActionRules, DoomedRecoveryNeedsItsExtra)
{
    ExtrasState savedExtras = gExtras;
    ActionRuleServices saved = gActionRules;
    // Static so that the lambda can write to it without a capture; a capturing lambda would not
    // convert to the plain function pointer.
    static float target[3];
    gActionRules.startMoveTo = [](CharacterInstance*, const float point[3], float, float) {
        target[0] = point[0];
        target[1] = point[1];
        target[2] = point[2];
    };
    ExtraDefinition doomed{"CHEAT_DOOMEDRECOVERY", nullptr, 0};
    ExtraRecord list[2];
    list[0].definition = &doomed;
    gExtras = ExtrasState{};
    gExtras.list = list;
    gExtras.count = 1;
    CharacterInstance c;
    c.safePosition[1] = 2.0f;
    EXPECT_EQ(Character_DoomedRecovery(&c), 0);
    EXPECT_EQ(c.recovering, 0);
    list[0].on = 1;
    EXPECT_EQ(Character_DoomedRecovery(&c), 1);
    EXPECT_EQ(c.recovering, 1);
    // The move aims 0.1 above the safe position's height of 2.0.
    EXPECT_FLOAT_EQ(target[1], 2.1f);
    gExtras = savedExtras;
    gActionRules = saved;
}

TEST(ActionRules, FlashTimer)
{
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.25f;
    CharacterInstance c;
    c.flashTime = 2.0f;
    c.noFlash = 1;
    // Twenty steps of 0.25 make 5.0, well past the 2.0 set, so an unchanged timer shows that
    // noFlash halts the countdown.
    for (int i = 0; i < 20; ++i)
        Character_StepFlashTimer(&c);
    EXPECT_FLOAT_EQ(c.flashTime, 2.0f);
    EXPECT_EQ(c.drawModes[0] | c.drawModes[1], 0u);
    c.noFlash = 0;
    Character_StepFlashTimer(&c); // int(8) even: the second word flashes
    EXPECT_EQ(c.drawModes[1], 0x400u);
    EXPECT_EQ(c.drawModes[0], 0u);
    Character_StepFlashTimer(&c); // int(7) odd
    EXPECT_EQ(c.drawModes[0], 0x400u);
    EXPECT_EQ(c.drawModes[1], 0u);
    // Twelve flashing steps in all outlast the timer, which must stop at exactly zero with the
    // flag resting in the second word.
    for (int i = 0; i < 10; ++i)
        Character_StepFlashTimer(&c);
    EXPECT_EQ(c.flashTime, 0.0f);
    EXPECT_EQ(c.drawModes[0], 0u);
    EXPECT_EQ(c.drawModes[1], 0x400u);
    EXPECT_EQ(Hook_AlwaysTrue(), 1);
    Game_FrameTime = savedFrame;
}

} // namespace
