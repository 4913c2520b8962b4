#include "game/characters/CharacterLocomote.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/framework/MenuStack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

// The menu system's current menu: a stack level holding a registration of the id, or none (-1).
void SetMenu(int32_t id)
{
    gMenuSystem.stack.current = id < 0 ? -1 : 0;
    gMenuSystem.stack.levels[0].menuIndex = 0;
    gMenuSystem.registrations[0].id = static_cast<decltype(gMenuSystem.registrations[0].id)>(id);
}

class CharacterLocomoteTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        for (int32_t p = 0; p < 2; ++p) {
            Keep(gMenuPadSpeed[p]);
            Keep(gMenuPadAngle[p]);
        }
        Keep(gMenuSystem.stack);
        Keep(gMenuSystem.registrations[0]);
        SetMenu(-1);
        params[0].tiptoeSpeed = 1.0f;
        params[0].walkSpeed = 2.0f;
        params[0].runSpeed = 3.0f;
        Game_FrameTime = 1.0f / 60.0f;
    }

    CharacterInstance* Player()
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharPlayerControlled;
        c->typeBlock.control = &pad;
        pad.enginePad = &sticks;
        PlayerSlots[0] = c;
        return c;
    }

    CharacterInstance* AI(float targetDistance)
    {
        CharacterInstance* c = Take();
        c->sideFlags |= kCharAIControlled;
        c->typeBlock.control = &pad;
        c->ai.aiTarget[0] = targetDistance;
        return c;
    }

    GamePadState pad;
    EnginePadSticks sticks;
};

TEST_F(CharacterLocomoteTest, StickDeadZoneLeavesTheInputKind)
{
    CharacterInstance* c = Player();
    struct Case {
        uint8_t x, y;
        uint8_t kindBefore;
        bool input;
    } cases[] = {
        {169, 127, 1, false}, // 41.5 right: inside the dead zone
        {169, 127, 2, false},
        {170, 127, 1, true},  // 42.5 right (and 0.5 up): outside it
        {85, 127, 1, true},   // 42.5 left
        {127, 85, 1, true},   // 42.5 towards the top of the stick
        {128, 128, 2, false}, // centred
    };
    for (const Case& k : cases) {
        sticks = {k.x, k.y};
        pad.inputKind = k.kindBefore;
        Character_Locomote(c);
        EXPECT_EQ(pad.inputKind, k.input ? 2 : k.kindBefore) << int(k.x) << "," << int(k.y);
        // A stick at a third is tiptoe or nothing at all.
        EXPECT_EQ(pad.stickMagnitude, k.input ? 1.0f : 0.0f) << int(k.x) << "," << int(k.y);
    }
}

TEST_F(CharacterLocomoteTest, DirectionButtonsWinOverTheStickAndOverTheirOpposites)
{
    CharacterInstance* c = Player();
    sticks = {255, 0}; // full right and up
    struct Case {
        uint32_t held;
        float dirX, dirZ;
    } cases[] = {
        {kPadLeft | kPadRight, -1.0f, 0.0f},
        {kPadDown | kPadUp, 0.0f, -1.0f},
        {kPadUp, 0.0f, 1.0f},
        {kPadLeft | kPadUp, -1.0f, 1.0f}, // square gate: a diagonal is a full request
    };
    for (const Case& k : cases) {
        pad.words[1] = k.held;
        Character_Locomote(c);
        const float len = std::sqrt(k.dirX * k.dirX + k.dirZ * k.dirZ);
        EXPECT_NEAR(pad.dirX, k.dirX / len, 1e-5f) << k.held;
        EXPECT_NEAR(pad.dirZ, k.dirZ / len, 1e-5f) << k.held;
        EXPECT_EQ(pad.inputKind, 1) << k.held;
        EXPECT_FLOAT_EQ(pad.stickMagnitude, 3.0f) << k.held;
    }
}

TEST_F(CharacterLocomoteTest, StickDeflectionPicksTheSpeedBand)
{
    CharacterInstance* c = Player();
    struct Case {
        uint8_t x, y;
        uint32_t traits;
        float speed;
    } cases[] = {
        {192, 128, 0, 2.0f},            // halfway: walk
        {166, 89, 0, 1.0f},             // 0.3 on both axes: tiptoe
        {166, 89, kTypeNoTiptoe, 2.0f}, // no tiptoe: walk
        {255, 128, 0, 3.0f},            // full: run
    };
    for (const Case& k : cases) {
        params[0].traits = k.traits;
        sticks = {k.x, k.y};
        Character_Locomote(c);
        EXPECT_FLOAT_EQ(pad.stickMagnitude, k.speed) << int(k.x) << "," << int(k.y);
    }
}

TEST_F(CharacterLocomoteTest, AITargetCloserThanArrivalScalesTheRunSpeed)
{
    struct Case {
        float run, tiptoe, override, speed;
    } cases[] = {
        {3.0f, 1.0f, kNoSpeedOverride, 1.5f}, // half of run
        {1.5f, 2.0f, kNoSpeedOverride, 0.0f}, // 0.75 is below half of tiptoe
        {3.0f, 1.0f, 5.0f, 2.5f},             // the override replaces the type's run speed
    };
    for (const Case& k : cases) {
        params[0].runSpeed = k.run;
        params[0].tiptoeSpeed = k.tiptoe;
        CharacterInstance* c = AI(0.05f);
        c->runSpeedOverride = k.override;
        Character_Locomote(c);
        EXPECT_FLOAT_EQ(pad.stickMagnitude, k.speed) << k.run << " " << k.tiptoe << " " << k.override;
        EXPECT_EQ(pad.stickAngle, 0x4000); // along +x
        EXPECT_FLOAT_EQ(pad.dirZ, 1.0f);   // the AI stores (z, x)
    }
}

TEST_F(CharacterLocomoteTest, MenusEighteenToTwentyTakeThePad)
{
    CharacterInstance* c = Player();
    sticks = {255, 128};
    for (int32_t menu : {18, 19, 20}) {
        SetMenu(menu);
        gMenuPadSpeed[0] = 0.0f;
        Character_Locomote(c);
        EXPECT_EQ(pad.stickMagnitude, 0.0f) << menu;
        EXPECT_FLOAT_EQ(gMenuPadSpeed[0], 3.0f) << menu;
        EXPECT_NEAR(gMenuPadAngle[0], 0x4000, 64) << menu; // right, a touch below centre
    }
    // Any other menu stops the character and gives the menu nothing.
    SetMenu(5);
    gMenuPadSpeed[0] = 0.0f;
    Character_Locomote(c);
    EXPECT_EQ(pad.stickMagnitude, 0.0f);
    EXPECT_EQ(gMenuPadSpeed[0], 0.0f);
}

TEST_F(CharacterLocomoteTest, TakenOverAndEatenCharactersKeepTheirSpeedBookkeeping)
{
    gFixedActions.beenTakenOver = 58;
    gFixedActions.eaten = 61;
    for (int16_t action : {int16_t(58), int16_t(61), int16_t(3)}) {
        CharacterInstance* c = AI(5.0f);
        c->stunClock = 1.0f; // the action update runs it down
        c->typeBlock.action.id = action;
        c->velocity[0] = 4.0f;
        c->velocity[1] = -1.0f; // falling
        c->drift[0] = -1.0f;
        c->horizontalSpeed = -1.0f;
        c->speed = -1.0f;
        Character_Locomote(c);
        if (action == 3) {
            EXPECT_LT(c->stunClock, 1.0f) << "the action update ran";
            const float* v = c->velocity;
            EXPECT_FLOAT_EQ(c->drift[0], v[0]);
            // Both speeds follow the velocity the action left: across and whole.
            EXPECT_FLOAT_EQ(c->horizontalSpeed, std::sqrt(v[0] * v[0] + v[2] * v[2]));
            EXPECT_FLOAT_EQ(c->speed, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        } else {
            EXPECT_EQ(c->stunClock, 1.0f) << action;
            EXPECT_EQ(c->drift[0], -1.0f) << action;
            EXPECT_EQ(c->horizontalSpeed, -1.0f) << action;
            EXPECT_EQ(c->speed, -1.0f) << action;
        }
    }
}

} // namespace
