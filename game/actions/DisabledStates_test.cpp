#include "game/actions/DisabledStates.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

struct DisabledWorld {
    std::vector<std::unique_ptr<CharacterInstance>> owned;
    std::vector<std::unique_ptr<GamePadState>> pads;
    std::vector<CharacterInstance*> list;
    std::map<const CharacterInstance*, bool> players;
    std::map<int32_t, float> lengths; // seconds, less blend-out
    std::vector<uint32_t> randoms;
    size_t next = 0;
    int32_t operated = 0;
    int32_t reactivations = 0;
    std::vector<CharacterInstance*> zapped;
};
DisabledWorld* gW = nullptr;

// The character layer's deactivation as the disabled states expect it: an
// already deactivated character takes a new time only when it is longer.
int32_t Deactivate(CharacterInstance* c, float time, int32_t)
{
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kActionDeactivated) {
        if (!(time > a.remaining - a.value))
            return 0;
        a.remaining = time;
        a.value = 0.0f;
        return 1;
    }
    Character_SetAction(&a, kActionDeactivated);
    a.remaining = time;
    a.animation = kAnimDeactivated;
    return 1;
}

class DisabledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gDisabledServices;
        savedFrame_ = Game_FrameTime;
        savedJump_ = gPadMasks[2];
        gPadMasks[2] = 0x40;
        Game_FrameTime = 1.0f / 64.0f;
        gW = &w_;
        DisabledServices s;
        s.hasAnim = [](const CharacterInstance*, int32_t a) { return int32_t(gW->lengths.count(a) != 0); };
        s.animLength = [](const CharacterInstance*, int32_t a) { return gW->lengths.count(a) ? gW->lengths[a] : 0.0f; };
        s.animPlaying = [](const CharacterInstance* c, int32_t a) { return int32_t(c->typeBlock.action.animation == a); };
        s.playerControlled = [](const CharacterInstance* c) { return int32_t(gW->players[c]); };
        s.hasPlayerSlot = [](const CharacterInstance* c) { return int32_t(gW->players[c]); };
        s.operatedByPlayer = [](const CharacterInstance*) { return gW->operated; };
        s.canBeZapped = [](const CharacterInstance*) { return int32_t(1); };
        s.characters = [](int32_t* n) {
            *n = int32_t(gW->list.size());
            return gW->list.data();
        };
        s.zapEffects = [](CharacterInstance*, CharacterInstance* v) { gW->zapped.push_back(v); };
        s.random = [] { return gW->next < gW->randoms.size() ? gW->randoms[gW->next++] : 0u; };
        s.deactivate = Deactivate;
        s.reactivate = [](CharacterInstance* c) {
            ++gW->reactivations;
            Character_SetAction(&c->typeBlock.action, -1);
        };
        gDisabledServices = s;
    }
    void TearDown() override
    {
        gDisabledServices = saved_;
        Game_FrameTime = savedFrame_;
        gPadMasks[2] = savedJump_;
        gW = nullptr;
    }
    CharacterInstance* Make(bool player = false, float x = 0.0f)
    {
        auto c = std::make_unique<CharacterInstance>();
        auto pad = std::make_unique<GamePadState>();
        c->typeBlock.control = pad.get();
        c->typeBlock.action.id = -1;
        c->onGround = 1;
        c->centre[0] = c->position[0] = x;
        w_.players[c.get()] = player;
        w_.list.push_back(c.get());
        w_.pads.push_back(std::move(pad));
        w_.owned.push_back(std::move(c));
        return w_.owned.back().get();
    }
    void Web(CharacterInstance* c)
    {
        Character_SetAction(&c->typeBlock.action, kActionWebbed);
        c->typeBlock.action.animation = kAnimWebGrab;
    }
    DisabledWorld w_;

private:
    DisabledServices saved_;
    float savedFrame_ = 0.0f;
    uint32_t savedJump_ = 0;
};

TEST_F(DisabledTest, AnUnstruggledWebBreaksAfterTenSecondsAndTheBreakAnimation)
{
    w_.lengths[kAnimWebGrab] = 0.5f;
    w_.lengths[kAnimWebBreak] = 1.0f;
    CharacterInstance* c = Make();
    Web(c);
    int frames = 0;
    while (c->typeBlock.action.id == kActionWebbed && frames < 2000) {
        CharAction_DisabledUpdate(c);
        ++frames;
        if (frames == 64 * 5) {
            EXPECT_EQ(c->typeBlock.action.animation, kAnimWebStunned);
        }
        if (frames == 64 * 10 + 32) {
            EXPECT_EQ(c->typeBlock.action.animation, kAnimWebBreak);
        }
    }
    // 11 s of frames of 1/64 s: the action ends on the first frame past them.
    EXPECT_EQ(frames, 64 * 11 + 1);
}

TEST_F(DisabledTest, FiveHopsOnTheGroundFreeAWebbedCharacterSooner)
{
    w_.lengths[kAnimWebBreak] = 0.25f;
    CharacterInstance* c = Make(true);
    Web(c);
    CharAction_DisabledUpdate(c);
    for (int hop = 1; hop <= 5; ++hop) {
        c->typeBlock.control->requested = 0x40;
        CharAction_DisabledUpdate(c);
        EXPECT_FLOAT_EQ(c->velocity[1], 1.0f);
        c->velocity[1] = 0.0f;
        c->typeBlock.control->requested = 0;
        if (hop < 5) {
            EXPECT_LT(c->typeBlock.action.timer, 1.0f);
        }
    }
    EXPECT_EQ(c->typeBlock.action.timer, kWebHoldTime);
    for (int i = 0; i < 32 && c->typeBlock.action.id != -1; ++i)
        CharAction_DisabledUpdate(c);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    // Struggling: more than 8 counted inputs.
    CharacterInstance* d = Make(true);
    Web(d);
    for (int i = 0; i < 9; ++i) {
        d->onGround = 0;
        d->typeBlock.control->requested = i % 2 ? 0x40 : 0x80;
        CharAction_DisabledUpdate(d);
    }
    EXPECT_EQ(d->typeBlock.action.timer, kWebHoldTime);
}

TEST_F(DisabledTest, AMachineKeptOffForeverWakesOnlyWhenOperated)
{
    w_.lengths[kAnimDeactivated] = 1.0f;
    gDisabledServices.animLoops = [](const CharacterInstance*, int32_t) { return int32_t(1); };
    CharacterInstance* m = Make();
    m->disabled.operatedMachine = 1;
    CharAction_DisabledUpdate(m);
    ASSERT_EQ(m->typeBlock.action.id, kActionDeactivated);
    EXPECT_EQ(m->typeBlock.action.remaining, kForever);
    for (int i = 0; i < 64 * 30; ++i)
        CharAction_DisabledUpdate(m);
    EXPECT_EQ(m->typeBlock.action.id, kActionDeactivated);
    EXPECT_EQ(w_.reactivations, 0);
    w_.operated = 1;
    CharAction_DisabledUpdate(m);
    EXPECT_EQ(m->typeBlock.action.id, -1);
    EXPECT_EQ(w_.reactivations, 1);
}

TEST_F(DisabledTest, TheZapPassesToOneNearNonPlayerNeighbour)
{
    w_.lengths[kAnimDeactivated] = 100.0f;
    gDisabledServices.animLoops = [](const CharacterInstance*, int32_t) { return int32_t(1); };
    CharacterInstance* source = Make(false, 0.0f);
    CharacterInstance* player = Make(true, 1.0f);
    CharacterInstance* nearA = Make(false, 2.0f);
    CharacterInstance* nearB = Make(false, -2.9f);
    CharacterInstance* farOne = Make(false, 3.1f);
    Deactivate(source, 5.0f, 0);
    source->typeBlock.action.subState = kDeactivatedZap;
    source->typeBlock.action.flags = 0x200;
    source->disabled.zapSpreadDelay = 0.1f;
    w_.randoms = {40000, 65535};
    for (int i = 0; i < 8; ++i)
        CharAction_DisabledUpdate(source);
    ASSERT_EQ(w_.zapped.size(), 1u);
    // Two candidates: 40000 / (65535 / 2 + 1) picks the second.
    EXPECT_EQ(w_.zapped[0], nearB);
    EXPECT_EQ(nearB->typeBlock.action.id, kActionDeactivated);
    EXPECT_EQ(nearB->typeBlock.action.subState, kDeactivatedZap);
    EXPECT_EQ(nearB->typeBlock.action.flags & 0x200u, 0x200u);
    EXPECT_FLOAT_EQ(nearB->disabled.zapSpreadDelay, 0.5f);
    EXPECT_EQ(player->typeBlock.action.id, -1);
    EXPECT_EQ(farOne->typeBlock.action.id, -1);
    EXPECT_EQ(nearA->typeBlock.action.id, -1);
    // A character deactivated for longer than 8 s refuses the zap; a shorter one takes it.
    CharacterInstance* again = Make(false, 20.0f);
    CharacterInstance* longer = Make(false, 21.0f);
    Deactivate(longer, 20.0f, 0);
    again->typeBlock.action.id = -1;
    Deactivate(again, 5.0f, 0);
    again->typeBlock.action.subState = kDeactivatedZap;
    again->disabled.zapSpreadDelay = 0.01f;
    w_.zapped.clear();
    CharAction_DisabledUpdate(again);
    EXPECT_TRUE(w_.zapped.empty());
    longer->typeBlock.action.remaining = 4.0f;
    again->disabled.zapSpreadDelay = 0.01f;
    CharAction_DisabledUpdate(again);
    ASSERT_EQ(w_.zapped.size(), 1u);
    EXPECT_EQ(w_.zapped[0], longer);
    EXPECT_FLOAT_EQ(longer->typeBlock.action.remaining, kZapDeactivation);
}

TEST_F(DisabledTest, DeactivationRunsOutAndActivateCountsDown)
{
    w_.lengths[kAnimDeactivate] = 0.5f;
    w_.lengths[kAnimDeactivated] = 100.0f;
    gDisabledServices.animLoops = [](const CharacterInstance*, int32_t) { return int32_t(1); };
    CharacterInstance* c = Make();
    Character_SetAction(&c->typeBlock.action, kActionDeactivated);
    c->typeBlock.action.animation = kAnimDeactivate;
    c->typeBlock.action.remaining = 2.0f;
    int frames = 0;
    while (c->typeBlock.action.id == kActionDeactivated && frames < 1000) {
        CharAction_DisabledUpdate(c);
        ++frames;
        if (frames == 33) {
            EXPECT_EQ(c->typeBlock.action.animation, kAnimDeactivated);
        }
    }
    EXPECT_EQ(w_.reactivations, 1);
    EXPECT_NEAR(frames / 64.0f, 2.0f, 2.0f / 64.0f);
    Character_SetAction(&c->typeBlock.action, kActionActivate);
    c->typeBlock.action.animation = 5;
    c->typeBlock.action.remaining = 0.25f;
    for (int i = 0; i < 16; ++i)
        CharAction_DisabledUpdate(c);
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

TEST_F(DisabledTest, FourTiedHopsJumpFree)
{
    int32_t freed = 0;
    static int32_t* sFreed = nullptr;
    sFreed = &freed;
    gDisabledServices.jumpFree = [](CharacterInstance*) { ++*sFreed; };
    CharacterInstance* holder = Make();
    CharacterInstance* c = Make();
    Deactivate(c, kForever, 0);
    c->typeBlock.action.subState = kDeactivatedWhip;
    c->disabled.tetherSource = holder;
    for (int hop = 1; hop <= 4; ++hop) {
        c->onGround = 1;
        c->typeBlock.control->requested = 0x40;
        CharAction_DisabledUpdate(c);
        c->typeBlock.control->requested = 0;
        if (hop < 4) {
            EXPECT_GT(c->disabled.bounceTimer, 0.45f);
            for (int i = 0; i < 40; ++i)
                CharAction_DisabledUpdate(c);
            EXPECT_FLOAT_EQ(c->disabled.bounceTimer, 0.0f);
        }
    }
    EXPECT_EQ(freed, 1);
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
        Keep(gDisabledServices);
        Keep(Game_FrameTime);
        Keep(gFixedActions);
        gFixedActions.deactivated = kActionDeactivated;
        gDisabledServices = DisabledServices{};
        DisabledServices_Install();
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
    CharacterInstance* zipping = At(0.5f);
    Character_SetAction(&zipping->typeBlock.action, kActionZipUp);
    CharacterInstance* far = At(4.0f);
    ASSERT_EQ(Character_StartDeactivated(source, 8.0f), 1);
    source->typeBlock.action.subState = kDeactivatedZap;
    source->disabled.zapSpreadDelay = 0.001f;
    gDisabledServices.playAnim(source, source->typeBlock.action.animation); // the model runs it
    ASSERT_EQ(gDisabledServices.animPlaying(source, source->typeBlock.action.animation), 1);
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
    chartest::MakeEntries(near->record->definition);
    EXPECT_EQ(gDisabledServices.canBeZapped(far), 0);

    // The character layer's time keeps the source down for its 8 s, then it wakes.
    int32_t frames = 1;
    while (source->typeBlock.action.id == kActionDeactivated && frames < 1000) {
        CharAction_DisabledUpdate(source);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 8.0f, 2.0f / 60.0f);
}

} // namespace
