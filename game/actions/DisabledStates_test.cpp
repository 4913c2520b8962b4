/*
 * Steps the disabled states frame by frame on characters made on a test level and checks when each
 * state ends and whom the zap reaches. The first fixture runs at 64 frames a second and covers
 * webs, operated machines, zaps, timed deactivation and tied hops. The second runs at 60 and
 * checks which neighbours qualify for a zap. The tests set up the action, the animation on the
 * model and the pad by hand, because the update counts time only under the right combination of
 * these.
 */
#include "game/actions/DisabledStates.h"
#include "game/characters/Zapping.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr float kFps = 32.0f; // whole frames for every length the tests give

// Characters made on a test level: their type's loaded animations, the pool
// and the character layer's deactivation are the disabled states' own.
class DisabledTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gPadMasks[2]);
        Keep(gHitActions);
        ActionTypes_Install();
        HitActionIds_Load();
        // The bit the tests put into `requested` to press jump.
        gPadMasks[2] = 0x40;
        // A power of two, so adding it up in floats is exact and a test can demand an exact frame
        // count.
        Game_FrameTime = 1.0f / 64.0f;
    }
    // The type's animation of the length in seconds (no blend-out), looping when asked.
    void Anim(int32_t anim, float seconds, bool loops = false)
    {
        CharAnimInfo info;
        info.time = seconds;
        info.fps = kFps;
        if (loops)
            info.runtimeFlags |= kCharEntryCycleBit;
        chartest::DeclareAnim(0, anim, info);
    }
    CharacterInstance* At(bool player = false, float x = 0.0f)
    {
        CharacterInstance* c = Make(0);
        chartest::MakeEntries(c->record->definition);
        // Each pad is allocated on its own, so the pointer handed to the character stays valid
        // when the vector grows.
        pads_.push_back(std::make_unique<GamePadState>());
        c->typeBlock.control = pads_.back().get();
        c->typeBlock.action.id = -1;
        c->onGround = 1;
        // The zap measures between centres and the whip pose between positions, so both are
        // placed.
        c->centre[0] = c->position[0] = x;
        if (player) {
            c->playerIndex = 0;
            c->stateFlags |= kCharPlayerControlled;
        } else {
            c->playerIndex = -1;
        }
        return c;
    }
    void Web(CharacterInstance* c)
    {
        Character_SetAction(&c->typeBlock.action, kActionWebbed);
        c->typeBlock.action.animation = kAnimWebGrab;
    }
    // Deactivated for the time, its animation running on the model.
    void Down(CharacterInstance* c, float seconds)
    {
        ASSERT_EQ(Character_StartDeactivated(c, seconds), 1);
        // Deactivated counts no time until the model really runs the action's animation.
        ActionAsk_PlayAnim(c, c->typeBlock.action.animation);
    }
    static bool Deactivated(const CharacterInstance* c) { return c->typeBlock.action.id == kActionDeactivated; }

private:
    std::vector<std::unique_ptr<GamePadState>> pads_;
};

TEST_F(DisabledTest, AnUnstruggledWebBreaksAfterTenSecondsAndTheBreakAnimation)
{
    Anim(kAnimWebGrab, 0.5f);
    Anim(kAnimWebStunned, 1.0f, true);
    Anim(kAnimWebBreak, 1.0f);
    CharacterInstance* c = At();
    // The frame counts below hold only if no blend-out is taken off the length.
    ASSERT_FLOAT_EQ(ActionAsk_AnimLengthLessBlendOut(c, kAnimWebBreak), 1.0f);
    Web(c);
    int frames = 0;
    while (c->typeBlock.action.id == kActionWebbed && frames < 2000) {
        CharAction_DisabledUpdate(c);
        ++frames;
        // 5 s in, well past the 0.5 s grab.
        if (frames == 64 * 5) {
            EXPECT_EQ(c->typeBlock.action.animation, kAnimWebStunned);
        }
        // 10.5 s in, halfway through the break animation.
        if (frames == 64 * 10 + 32) {
            EXPECT_EQ(c->typeBlock.action.animation, kAnimWebBreak);
        }
    }
    // 11 s of frames of 1/64 s: the action ends on the first frame past them.
    EXPECT_EQ(frames, 64 * 11 + 1);
}

TEST_F(DisabledTest, FiveHopsOnTheGroundFreeAWebbedCharacterSooner)
{
    Anim(kAnimWebBreak, 0.25f);
    CharacterInstance* c = At(true);
    Web(c);
    CharAction_DisabledUpdate(c);
    for (int hop = 1; hop <= 5; ++hop) {
        c->typeBlock.control->requested = 0x40;
        CharAction_DisabledUpdate(c);
        EXPECT_FLOAT_EQ(c->velocity[1], 1.0f);
        // Cleared so that the next hop has to set it again. The web leaves `onGround` alone, so
        // the character stays able to hop.
        c->velocity[1] = 0.0f;
        c->typeBlock.control->requested = 0;
        if (hop < 5) {
            EXPECT_LT(c->typeBlock.action.timer, 1.0f);
        }
    }
    EXPECT_EQ(c->typeBlock.action.timer, kWebHoldTime);
    // The break lasts 0.25 s, 16 frames, and the action ends on the 17th, so 32 updates are
    // enough.
    for (int i = 0; i < 32 && c->typeBlock.action.id != -1; ++i)
        CharAction_DisabledUpdate(c);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    // Struggling: more than 8 counted inputs.
    CharacterInstance* d = At(true);
    Web(d);
    for (int i = 0; i < 9; ++i) {
        // In the air a jump press is no hop, so only struggling can free this one. The two buttons
        // alternate to give a new input each frame, and the ninth passes the limit of 8.
        d->onGround = 0;
        d->typeBlock.control->requested = i % 2 ? 0x40 : 0x80;
        CharAction_DisabledUpdate(d);
    }
    EXPECT_EQ(d->typeBlock.action.timer, kWebHoldTime);
}

TEST_F(DisabledTest, AMachineKeptOffForeverWakesOnlyWhenOperated)
{
    Anim(kAnimDeactivated, 1.0f, true);
    CharacterInstance* m = At();
    m->disabled.operatedMachine = 1;
    // The first update only starts the deactivation; the handler takes over from the next.
    CharAction_DisabledUpdate(m);
    ASSERT_EQ(m->typeBlock.action.id, kActionDeactivated);
    EXPECT_EQ(m->typeBlock.action.remaining, kForever);
    // Thirty seconds of frames, far beyond any ordinary deactivation in these tests.
    for (int i = 0; i < 64 * 30; ++i)
        CharAction_DisabledUpdate(m);
    EXPECT_EQ(m->typeBlock.action.id, kActionDeactivated);
    // A player takes the machine's controls: it wakes (no activate animation: at once).
    m->stateFlags |= kCharPlayerControlled;
    CharAction_DisabledUpdate(m);
    EXPECT_EQ(m->typeBlock.action.id, -1);
}

TEST_F(DisabledTest, TheZapPassesToOneNearNonPlayerNeighbour)
{
    Anim(kAnimDeactivated, 100.0f, true);
    CharacterInstance* source = At(false, 0.0f);
    // The nearest of all, yet passed over because it has a player slot.
    CharacterInstance* player = At(true, 1.0f);
    CharacterInstance* nearA = At(false, 2.0f);
    CharacterInstance* nearB = At(false, -2.9f);
    CharacterInstance* farOne = At(false, 3.1f);
    Down(source, 5.0f);
    source->typeBlock.action.subState = kDeactivatedZap;
    source->typeBlock.action.flags = 0x200;
    // 0.1 s is 6.4 frames, so the zap leaves on the seventh of the eight updates.
    source->disabled.zapSpreadDelay = 0.1f;
    for (int i = 0; i < 8; ++i)
        CharAction_DisabledUpdate(source);
    // One of the two candidates in reach, drawn at random, takes the zap.
    ASSERT_NE(Deactivated(nearA), Deactivated(nearB));
    CharacterInstance* zapped = Deactivated(nearA) ? nearA : nearB;
    EXPECT_EQ(zapped->typeBlock.action.subState, kDeactivatedZap);
    EXPECT_EQ(zapped->typeBlock.action.flags & 0x200u, 0x200u);
    EXPECT_FLOAT_EQ(zapped->typeBlock.action.remaining, kZapDeactivation);
    // Only the source is updated, so the victim's delay is still the one it was given.
    EXPECT_GE(zapped->disabled.zapSpreadDelay, 0.2f);
    EXPECT_LE(zapped->disabled.zapSpreadDelay, 0.5f);
    EXPECT_EQ(player->typeBlock.action.id, -1);
    EXPECT_EQ(farOne->typeBlock.action.id, -1);
    // A character deactivated for longer than 8 s refuses the zap; a shorter one takes it.
    CharacterInstance* again = At(false, 20.0f);
    // This pair stands far from the first group, so each has only the other within the 3.0 reach
    // and no random draw is involved.
    CharacterInstance* longer = At(false, 21.0f);
    Down(longer, 20.0f);
    Down(again, 5.0f);
    again->typeBlock.action.subState = kDeactivatedZap;
    again->disabled.zapSpreadDelay = 0.01f;
    CharAction_DisabledUpdate(again);
    EXPECT_EQ(longer->typeBlock.action.subState, 0);
    EXPECT_FLOAT_EQ(longer->typeBlock.action.remaining, 20.0f);
    longer->typeBlock.action.remaining = 4.0f;
    // The refused attempt used up the delay, so a second try needs a new one.
    again->disabled.zapSpreadDelay = 0.01f;
    CharAction_DisabledUpdate(again);
    EXPECT_EQ(longer->typeBlock.action.subState, kDeactivatedZap);
    EXPECT_FLOAT_EQ(longer->typeBlock.action.remaining, kZapDeactivation);
}

TEST_F(DisabledTest, DeactivationRunsOutAndActivateCountsDown)
{
    Anim(kAnimDeactivate, 0.5f);
    Anim(kAnimDeactivated, 100.0f, true);
    Anim(5, 1.0f, true);
    CharacterInstance* c = At();
    Down(c, 2.0f);
    ASSERT_EQ(c->typeBlock.action.animation, kAnimDeactivate);
    int frames = 0;
    while (c->typeBlock.action.id == kActionDeactivated && frames < 1000) {
        CharAction_DisabledUpdate(c);
        ++frames;
        // The first animation ends on update 32, so by the 33rd the lying pose must have taken
        // over.
        if (frames == 33) {
            EXPECT_EQ(c->typeBlock.action.animation, kAnimDeactivated);
        }
    }
    EXPECT_EQ(c->typeBlock.action.id, -1) << "no activate animation: awake at once";
    // After 32 frames 1.5 s remain, and waking needs `value` to exceed that, which takes 97 more:
    // 129 frames, one over 2 s.
    EXPECT_NEAR(frames / 64.0f, 2.0f, 2.0f / 64.0f);
    Character_SetAction(&c->typeBlock.action, kActionActivate);
    c->typeBlock.action.animation = 5;
    ActionAsk_PlayAnim(c, 5);
    // 16 frames of 1/64 s bring it to exactly 0, which is enough to end the action.
    c->typeBlock.action.remaining = 0.25f;
    for (int i = 0; i < 16; ++i)
        CharAction_DisabledUpdate(c);
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

TEST_F(DisabledTest, FourTiedHopsJumpFree)
{
    Anim(kAnimDeactivated, 1.0f, true);
    CharacterInstance* holder = At();
    CharacterInstance* c = At();
    Down(c, kForever);
    c->typeBlock.action.subState = kDeactivatedWhip;
    c->disabled.tetherSource = holder;
    for (int hop = 1; hop <= 4; ++hop) {
        // Each hop takes the character off the ground, so the test has to land it again.
        c->onGround = 1;
        c->typeBlock.control->requested = 0x40;
        CharAction_DisabledUpdate(c);
        c->typeBlock.control->requested = 0;
        // The fourth hop turns into the jump, so there is no bounce to wait for.
        if (hop < 4) {
            EXPECT_GT(c->disabled.bounceTimer, 0.45f);
            // 40 frames are 0.625 s, longer than the 0.5 s bounce that blocks the next hop.
            for (int i = 0; i < 40; ++i)
                CharAction_DisabledUpdate(c);
            EXPECT_FLOAT_EQ(c->disabled.bounceTimer, 0.0f);
        }
    }
    EXPECT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.jump)) << "jumped free";
    EXPECT_TRUE(c->typeBlock.action.flags & (1u << 18));
}


// The start-up's table over characters made on a test level: the loaded
// animations, the pool and the character layer's deactivation decide who the
// spreading zap reaches.
class DisabledWiringTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(Game_FrameTime);
        Keep(gFixedActions);
        gFixedActions.deactivated = kActionDeactivated;
        Game_FrameTime = 1.0f / 60.0f;
        CharAnimInfo down;
        down.time = 1.0f;
        down.fps = 30.0f;
        down.runtimeFlags |= kCharEntryCycleBit;
        chartest::DeclareAnim(0, kAnimDeactivated, down);
    }
    CharacterInstance* At(float x)
    {
        CharacterInstance* c = Make(0);
        chartest::MakeEntries(c->record->definition);
        c->typeBlock.action.id = -1;
        c->centre[0] = c->position[0] = x;
        return c;
    }
};

TEST_F(DisabledWiringTest, TheZapPassesOnlyToANearNeighbourThatCanShowIt)
{
    CharacterInstance* source = At(0.0f);
    // Well within reach, so only its zip-up action can keep the zap away.
    CharacterInstance* zipping = At(0.5f);
    Character_SetAction(&zipping->typeBlock.action, kActionZipUp);
    CharacterInstance* far = At(4.0f);
    ASSERT_EQ(Character_StartDeactivated(source, 8.0f), 1);
    source->typeBlock.action.subState = kDeactivatedZap;
    // Shorter than one frame, so the very first update passes the zap on.
    source->disabled.zapSpreadDelay = 0.001f;
    ActionAsk_PlayAnim(source, source->typeBlock.action.animation); // the model runs it
    ASSERT_EQ(ActionAsk_CurrentAnim(source), source->typeBlock.action.animation);
    CharacterInstance* near = At(1.0f);

    CharAction_DisabledUpdate(source);
    EXPECT_EQ(source->typeBlock.action.id, kActionDeactivated) << "a looping deactivated animation keeps it down";
    EXPECT_EQ(near->typeBlock.action.id, kActionDeactivated) << "the one candidate in reach";
    EXPECT_EQ(near->typeBlock.action.subState, kDeactivatedZap);
    EXPECT_GE(near->disabled.zapSpreadDelay, 0.2f);
    EXPECT_LE(near->disabled.zapSpreadDelay, 0.5f);
    EXPECT_EQ(zipping->typeBlock.action.id, kActionZipUp) << "a zip-up is never broken";
    EXPECT_NE(far->typeBlock.action.id, kActionDeactivated) << "beyond 3.0";

    // Without the deactivated animation a character cannot be zapped at all.
    chartest::ForgetAnim(0, kAnimDeactivated);
    // All these characters share type 0, so rebuilding the entries through one of them changes
    // what `far` can show as well.
    chartest::MakeEntries(near->record->definition);
    EXPECT_EQ(Character_CanBeZapped(far), 0);

    // The character layer's time keeps the source down for its 8 s, then it wakes.
    int32_t frames = 1;
    // The count starts at 1 for the update already run above.
    while (source->typeBlock.action.id == kActionDeactivated && frames < 1000) {
        CharAction_DisabledUpdate(source);
        ++frames;
    }
    // The wake-up comes on the first frame whose counted time exceeds 8 s, hence the two frames of
    // tolerance.
    EXPECT_NEAR(frames / 60.0f, 8.0f, 2.0f / 60.0f);
}

} // namespace
