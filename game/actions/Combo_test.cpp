/*
 * These tests start a combo with CharAction_StartCombo, feed it single frames of input, and read
 * the outcome from the character, the recorded rumbles and the playing sounds. The fixture's Frame
 * puts the action's animation on the controller before each update, and FinishHit adds the exit
 * event that ends a hit. Tests that start several combos set action.id to -1 in between, so that
 * each start finds no action running. They also write fields such as comboHit and comboStep
 * directly, to reach late stages without playing the earlier hits.
 */
#include "game/actions/Combo.h"
#include "game/actions/ComboTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ComboTest, SetsAlternateWithBothAndStayWithOne)
{
    AllAnims(kAnimCombo1);
    AllAnims(kAnimCombo2);
    std::vector<int16_t> bases;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(CharAction_StartCombo(c));
        bases.push_back(c->comboBaseAnim);
        c->typeBlock.action.id = -1;
    }
    EXPECT_EQ(bases, (std::vector<int16_t>{kAnimCombo2, kAnimCombo1, kAnimCombo2}));

    // With set 2 gone, the alternation has nothing to switch to, so two starts in a row must both
    // give set 1.
    model.Have({});
    AllAnims(kAnimCombo1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(CharAction_StartCombo(c));
        EXPECT_EQ(c->comboBaseAnim, kAnimCombo1);
        EXPECT_EQ(c->typeBlock.action.animation, kAnimCombo1);
        c->typeBlock.action.id = -1;
    }
    model.Have({});
    EXPECT_FALSE(CharAction_StartCombo(c)) << "no combo animation at all";
    EXPECT_NE(c->typeBlock.action.id, kActionCombo);
}

TEST_F(ComboTest, EarlyPressesLoseTheWellTimedHitAndALatePressQueuesTheOrdinaryOne)
{
    AllAnims(kAnimCombo1);
    c->comboSetToggle = 1; // set 1 next
    ASSERT_TRUE(CharAction_StartCombo(c));
    // Half a second before the exit is frame 31 - 0.5 * 30 = 16, while the 0.1 s window opens at
    // frame 28.
    TimeToExit(0.5f);
    Frame(1);
    Frame(1);
    EXPECT_EQ(c->hitQueued, 0) << "presses outside the last 0.1 s queue nothing";
    EXPECT_EQ(c->actionMarks2 & kMarkGoodTiming, 0u);
    // Frame 29.5 lies inside the window, so this press queues the hit. The two early presses have
    // already cost the good timing, which is why the step below is 1 and not 2.
    TimeToExit(0.05f);
    Frame(1);
    EXPECT_EQ(c->hitQueued, 1);
    // The hit has to end before the queued one can begin: this frame leaves the combo between
    // hits, and the next one starts hit 1.
    FinishHit();
    Frame();
    EXPECT_EQ(c->comboHit, 1);
    EXPECT_EQ(c->comboStep, 1);
    EXPECT_EQ(c->typeBlock.action.animation, kAnimCombo1 + 1);
    EXPECT_EQ(rig.rumbles.back(), 0.35f);
    EXPECT_TRUE(sounds.Playing().empty());
}

TEST_F(ComboTest, AWellTimedPressGivesTheVariant)
{
    AllAnims(kAnimCombo1);
    c->comboSetToggle = 1;
    ASSERT_TRUE(CharAction_StartCombo(c));
    // This is the same press as in the test above but with no early ones before it, so it earns
    // step 2, the stronger rumble and the sound.
    TimeToExit(0.05f);
    Frame(1);
    FinishHit();
    Frame();
    EXPECT_EQ(c->comboStep, 2);
    EXPECT_EQ(rig.rumbles.back(), 0.5f);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{92});
    // Without the variant the ordinary step follows.
    model.Remove(kAnimCombo1 + 2);
    c->typeBlock.action.id = -1;
    c->comboSetToggle = 1;
    ASSERT_TRUE(CharAction_StartCombo(c));
    Frame(1);
    FinishHit();
    Frame();
    EXPECT_EQ(c->comboStep, 1);
}

TEST_F(ComboTest, JumpInTheGraceTimeGivesTheComboJumpExceptAfterTheLastHit)
{
    AllAnims(kAnimCombo1);
    model.Add(kAnimComboJump, 0.0f);
    params.jumpSpeed = 7.5f; // the type's
    for (uint8_t hit : {0, 1, 2}) {
        SCOPED_TRACE(int(hit));
        c->typeBlock.action.id = -1;
        c->comboSetToggle = 1;
        ASSERT_TRUE(CharAction_StartCombo(c));
        c->comboHit = hit;
        c->typeBlock.action.flags |= kComboBetweenHits | kComboHitDone;
        c->comboGrace = 0.2f;
        c->animation.current = -1; // nothing plays
        // The update is called directly because Frame would put the hit animation back on the
        // controller.
        CharAction_ComboUpdate(c, 0, 0, 1, 0);
        if (hit < 2) {
            EXPECT_EQ(c->typeBlock.action.id, kActionJump);
            EXPECT_EQ(c->typeBlock.action.animation, kAnimComboJump);
            EXPECT_EQ(c->typeBlock.action.subState, 2);
            EXPECT_EQ(c->verticalSpeed, 7.5f);
            EXPECT_NE(c->actionMarks2 & kMarkJumpHeld, 0u);
        } else {
            EXPECT_EQ(c->typeBlock.action.id, kActionCombo);
        }
    }
    // The grace runs out: the combo ends.
    c->typeBlock.action.flags = kComboBetweenHits;
    c->comboHit = 0;
    // The grace is shorter than one frame (1/60 s, about 0.017), so a single update uses it up.
    c->comboGrace = 0.01f;
    CharAction_ComboUpdate(c, 0, 0, 0, 0);
    EXPECT_NE(c->typeBlock.action.flags & kComboEnded, 0u);
}

TEST_F(ComboTest, TheFinalHitStrikesWithItsStepsStrength)
{
    struct Case {
        uint8_t step;
        int32_t strength;
        float rumble;
    };
    AllAnims(kAnimCombo1);
    for (int16_t step : {6, 5, 3})
        model.Data(kAnimCombo1 + step).keyFrames[0] = 5; // the hit frame
    // The step chooses both the animation, base + step, and the blow: step 6 strikes with 3, steps
    // 5 and 3 with 1.
    for (const Case k : {Case{6, 3, 0.7f}, Case{5, 1, 0.35f}, Case{3, 1, 0.35f}}) {
        SCOPED_TRACE(int(k.step));
        c->typeBlock.action.id = -1;
        c->comboSetToggle = 1;
        ASSERT_TRUE(CharAction_StartCombo(c));
        c->comboHit = 2;
        c->comboStep = k.step;
        c->typeBlock.action.animation = static_cast<int16_t>(kAnimCombo1 + k.step);
        c->attackRequest = 0;
        c->attackStrength = 0;
        rig.rumbles.clear();
        c->animation.frame = 4.0f;
        Frame();
        EXPECT_EQ(c->attackRequest, 0) << "before its hit frame";
        c->animation.frame = 5.0f;
        Frame();
        EXPECT_NE(c->attackRequest, 0) << "the blow goes out";
        EXPECT_EQ(c->attackStrength, k.strength);
        // The request is cleared while the controller stays on frame 5, so a second blow from the
        // same hit would show up here.
        c->attackRequest = 0;
        Frame();
        EXPECT_EQ(c->attackRequest, 0) << "once";
        EXPECT_EQ(rig.rumbles, std::vector<float>{k.rumble});
    }
}

// The game's own list: a held weapon's attack list, else the name table's
// item-combo animations the model has; the next hit is another of them.
TEST_F(ComboTest, TheGamesListGivesAnItemComboFromTheWeaponOrTheNameTable)
{
    ItemType sword;
    sword.fightActions[0] = 300, sword.fightActions[1] = 301, sword.fightActions[2] = 302;
    // The number of attacks sits from bit 4 upwards: 3 << 4 is 0x30, matching the three
    // fightActions.
    sword.counts = 3u << 4;
    GizItem item;
    item.type = &sword;
    ItemSlot slot;
    slot.item = &item;
    model.Have({300, 301, 302, 294, 295}, 0.5f);

    c->typeBlock.items.current = &slot;
    ASSERT_TRUE(CharAction_StartCombo(c));
    const int16_t first = c->typeBlock.action.animation;
    EXPECT_TRUE(first >= 300 && first <= 302) << first;
    EXPECT_EQ(c->typeBlock.action.subState, 2) << "an item combo";
    // The pick is random, so one call proves little. If the exclusion failed, an even pick from
    // three would still pass 20 times in a row only about once in 3000 runs.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(CharAction_PickComboAnim(c, first), first);

    // Without the weapon: the model's "swordcombo" rows of the name table.
    c->typeBlock.items.current = nullptr;
    c->typeBlock.action.id = -1;
    ASSERT_TRUE(CharAction_StartCombo(c));
    const int16_t named = c->typeBlock.action.animation;
    EXPECT_TRUE(named == 294 || named == 295) << named;
    // Leaving out 294 leaves a single candidate, so this pick is certain.
    EXPECT_EQ(CharAction_PickComboAnim(c, 294), 295);

    // A model with none of them has no item combo and no regular set either.
    model.Have({});
    c->typeBlock.action.id = -1;
    EXPECT_FALSE(CharAction_StartCombo(c));
}

} // namespace
