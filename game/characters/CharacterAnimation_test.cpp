#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/gizmos/GizmoBuildIt.h"

using namespace chartest;

namespace {

class CharacterIdleTest : public CharacterMakeTest {
protected:
    CharacterInstance* Idler()
    {
        CharacterInstance* c = Make(0);
        if (c) {
            c->animation.next = kAnimIdle;
            c->currentIdle = kAnimIdle;
        }
        return c;
    }
    static CharAnimInfo Variation(float seconds, uint8_t minCycles, uint8_t maxCycles)
    {
        CharAnimInfo a;
        a.time = seconds;
        a.variationFlags = 0x10;
        a.minCycles = minCycles;
        a.maxCycles = maxCycles;
        return a;
    }
};

TEST_F(CharacterIdleTest, OneVariationPlaysEveryTime)
{
    chartest::DeclareAnim(0, 300, Variation(1.0f, 0, 0));
    CharacterInstance* c = Idler();
    ASSERT_NE(c, nullptr);
    for (int32_t i = 0; i < 5; ++i) {
        Character_PickIdleVariation(c, kAnimIdle);
        EXPECT_EQ(c->currentIdle, 300);
        EXPECT_EQ(c->previousVariation, 300);
    }
    // With two, the same one never plays twice in a row.
    chartest::DeclareAnim(0, 301, Variation(1.0f, 0, 0));
    int16_t last = c->previousVariation;
    for (int32_t i = 0; i < 30; ++i) {
        Character_PickIdleVariation(c, kAnimIdle);
        EXPECT_NE(c->currentIdle, last);
        last = c->currentIdle;
    }
}

TEST_F(CharacterIdleTest, DurationsFromCycleData)
{
    chartest::DeclareAnim(0, kAnimIdle, CharAnimInfo{});
    CharAnimInfo three = Variation(1.5f, 3, 3);
    three.blendOut = 0.25f;
    chartest::DeclareAnim(0, 310, three);
    CharacterInstance* c = Idler();
    ASSERT_NE(c, nullptr);
    for (int32_t i = 0; i < 50; ++i) {
        Character_SetIdle(c, 2, kAnimIdle);
        EXPECT_GE(c->idleDuration, 8.0f);
        EXPECT_LE(c->idleDuration, 15.0f);
        EXPECT_EQ(c->previousVariation, -1);
    }
    Character_SetIdle(c, 1, 310);
    EXPECT_FLOAT_EQ(c->idleDuration, 3 * 1.5f - 0.25f);
    EXPECT_EQ(c->currentIdle, 310);
    EXPECT_FLOAT_EQ(c->idleTimer, 0.0f);
}

TEST_F(CharacterIdleTest, SetIdleIgnoresTheWaitingAnimations)
{
    CharacterInstance* c = Idler();
    ASSERT_NE(c, nullptr);
    c->idleTimer = 2.0f;
    for (int32_t a : {kAnimThrowWait, kAnimGrappleWait, kAnimTightropeWait}) {
        Character_SetIdle(c, 2, a);
        EXPECT_EQ(c->currentIdle, kAnimIdle);
        EXPECT_FLOAT_EQ(c->idleTimer, 2.0f);
    }
}

TEST_F(CharacterIdleTest, IdleRunsOutIntoAVariation)
{
    chartest::DeclareAnim(0, 300, Variation(2.0f, 0, 0));
    CharacterInstance* c = Idler();
    ASSERT_NE(c, nullptr);
    Character_SetIdle(c, 2, kAnimIdle);
    Game_FrameTime = 1.0f;
    for (int32_t i = 0; i < 16 && c->currentIdle == kAnimIdle; ++i)
        Character_UpdateIdle(c);
    EXPECT_EQ(c->currentIdle, 300);
    EXPECT_EQ(c->animation.next, 300);
}

TEST_F(CharacterIdleTest, BuildRestartStaysBeforeTheExitFrame)
{
    // Every random value, over lengths around the 0.15 s edge and longer ones.
    for (float seconds : {0.1f, 0.15f, 0.2f, 0.6f, 1.0f, 2.95f, 4.0f}) {
        const float exitFrame = seconds * 30.0f;
        for (uint32_t r = 0; r <= 0xFFFF; r += 97) {
            float frame = -5.0f;
            uint32_t k = 0;
            const bool restarted = Character_BuildRestartFrame(seconds, 30.0f, exitFrame, r, &frame, &k);
            if (!restarted) {
                EXPECT_FLOAT_EQ(frame, -5.0f);
            }
            if (frame != -5.0f) {
                EXPECT_LT(frame, exitFrame) << seconds << " " << r;
            }
        }
    }
    float frame = -5.0f;
    uint32_t k = 0;
    EXPECT_FALSE(Character_BuildRestartFrame(0.1f, 30.0f, 3.0f, 1234, &frame, &k)); // n = 0
}

TEST_F(CharacterIdleTest, AnimationUpdateRestartsBuild)
{
    CharAnimInfo build;
    build.time = 3.0f;
    build.fps = 30.0f;
    build.exitFrame = 90.0f;
    chartest::DeclareAnim(0, kAnimBuild, build);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    c->animation.current = kAnimBuild;
    c->animation.events = 0x4;
    c->animation.frame = 200.0f;
    // The controller's start event is given by hand each frame, so the
    // character's controller is held out of the step.
    c->flags4556 |= 0x1000000u;
    for (int32_t i = 0; i < 20; ++i) {
        c->animation.frame = 200.0f;
        Character_UpdateAnimation(c);
        EXPECT_LT(c->animation.frame, 90.0f);
        EXPECT_GE(c->animation.frame, 1.0f);
    }
}

TEST_F(CharacterIdleTest, RequestReplacesTheBaseInForce)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    c->animation.next = kAnimIdle;
    c->ai.animRequests[0] = 40;
    c->ai.animRequests[1] = 41;
    Character_UpdateAnimation(c);
    EXPECT_EQ(c->animation.next, kAnimIdle); // names another base: no change
    c->ai.animRequests[0] = kAnimIdle;
    Character_UpdateAnimation(c);
    EXPECT_EQ(c->animation.next, 41);
    c->ai.animRequests[0] = kAnimNone;
    c->ai.animRequests[1] = 42;
    Character_UpdateAnimation(c);
    EXPECT_EQ(c->animation.next, 42); // an AI character
}

// How far the animation cycle the character's instance plays last moved in
// the step: the frame step, times the movement where the animation plays at
// the character's speed.
// Frames far into a long cycle keep about three decimals.
constexpr float kFrameTolerance = 1e-2f;
float StepOf(const CharacterInstance* c)
{
    const CharAnimState* s = c->animation.instance ? c->animation.instance->stateHead : nullptr;
    if (!s || !s->entry)
        return -1.0f;
    // A cycle that wrapped in the step moved on by its whole range too.
    const float step = s->frame - s->prevFrame;
    return step < 0.0f ? step + float(s->entry->exitFrame - s->entry->entryFrame) : step;
}

TEST_F(CharacterIdleTest, TheControllerMovesByWhatTheCharacterDoesAndPlaysAtItsRate)
{
    Game_FrameTime = 0.5f;
    gFixedActions.push = 5;
    gFixedActions.buildIt = 6;
    gFixedActions.floatAction = 7;
    // Long cycles at 30 frames a second, played at the character's speed or not.
    CharAnimInfo base{};
    base.time = 100.0f;
    base.fps = 30.0f;
    base.runtimeFlags = kCharEntryCycleBit;
    chartest::DeclareAnim(0, kAnimIdle, base);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    auto atSpeed = [&](bool on) {
        for (CharAnimEntry* e : world.definitions[0]->entryTable)
            e->speedMultiply = on ? 1 : 0;
        for (CharAnimState* s = c->animation.instance->stateHead; s; s = s->older)
            s->speedMultiply = on ? 1 : 0;
    };
    GamePadState pad;
    pad.stickMagnitude = 0.75f;
    pad.lastMovingSpeed = 1.25f;
    c->typeBlock.control = &pad;
    c->horizontalSpeed = 3.0f;
    c->velocity[0] = 2.0f;
    c->facing[0] = 0.5f;
    c->typeBlock.action.id = -1;
    struct Case {
        const char* label;
        int16_t action;
        uint32_t animFlags;
        bool baseIdle, pushing;
        float movement;
    } cases[] = {
        {"no base idle: the pad speed", -1, 0, false, false, 0.75f},
        {"base idle: the last moving speed", -1, 0, true, false, 1.25f},
        {"base idle in a float: the pad speed", 7, 0, true, false, 0.75f},
        {"along the facing", -1, kAnimatesAlongFacing, true, false, 1.0f},
        {"pushing a block: the horizontal speed", 5, kAnimatesAlongFacing, true, true, 3.0f},
        {"wheels outside a vehicle: along the facing", -1, kAnimatesByWheels, false, false, 1.0f},
    };
    for (const Case& k : cases) {
        c->typeBlock.action.id = k.action;
        world.params[0].animFlags = k.animFlags;
        c->pushingBlock = k.pushing ? 1 : 0; // the block push marks the character
        chartest::ForgetAnim(0, c->baseIdle);
        if (k.baseIdle)
            chartest::DeclareAnim(0, c->baseIdle, base);
        atSpeed(false);
        Character_UpdateAnimation(c);
        EXPECT_NEAR(StepOf(c), 15.0f, kFrameTolerance) << k.label;
        atSpeed(true);
        Character_UpdateAnimation(c);
        EXPECT_NEAR(StepOf(c), 15.0f * k.movement, kFrameTolerance) << k.label;
    }
    atSpeed(false);

    // Building plays at the pile's pace: 3 for a player of a fast-building
    // type, 1 for others at an empty pile; without a gizmo action reporting a
    // rate at 1; a type that animates only when taken over stands still otherwise.
    world.params[0].animFlags = 0;
    world.params[0].flags168 |= 0x1u; // fast building
    c->stateFlags |= kCharPlayerControlled;
    GizmoBuildIt pile;
    c->typeBlock.action.id = 6;
    c->typeBlock.action.object = &pile;
    Character_UpdateAnimation(c);
    EXPECT_NEAR(StepOf(c), 45.0f, kFrameTolerance);
    c->stateFlags &= ~kCharPlayerControlled;
    Character_UpdateAnimation(c);
    EXPECT_NEAR(StepOf(c), 15.0f, kFrameTolerance);
    c->typeBlock.action.object = nullptr;
    Character_UpdateAnimation(c);
    EXPECT_NEAR(StepOf(c), 15.0f, kFrameTolerance);
    world.params[0].animFlags = kAnimatesWhenTakenOver;
    Character_UpdateAnimation(c);
    EXPECT_NEAR(StepOf(c), 0.0f, kFrameTolerance);
    c->typeBlock.action.id = -1;
    c->typeBlock.control = nullptr;
}

} // namespace
