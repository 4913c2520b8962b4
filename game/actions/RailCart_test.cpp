/*
 * Puts one character in one cart, sets the cart's lean, runs the hook and checks the requested
 * animations, the squeals, the body tilt and the fall time. The hook only makes requests, so Frame
 * also plays the controller's part and makes them current. Tests that call the hook directly leave
 * the switch undone on purpose.
 */
#include "game/actions/RailCart.h"

#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Minecarts.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace {

// Global because the squeal hook is a plain function pointer, so the lambda set below cannot
// capture anything.
int32_t gSqueals = 0;

struct RailCartTest : ::testing::Test {
    GameActionsInUse inUse;
    actiontest::TypeAnims model;
    // The saved values are taken by member initialisers, which run before the constructor body
    // replaces the globals.
    float savedFrameTime = Game_FrameTime;
    WorldInfo* savedWorld = gCurrentWorld;
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedCount = gCharacterCount;
    void (*savedSqueal)(const char*, const float*) = gRailCartSqueal;
    CharListEntry entry;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    std::unique_ptr<WorldInfo> world = std::make_unique<WorldInfo>();
    MinecartRecord records[1];
    MinecartTable table;
    RailCartTest()
    {
        Game_FrameTime = 0.1f;
        model.Have({kAnimRailsIdle, kAnimRailsLeft, kAnimRailsRight, 5});
        model.Give(c.get());
        gSqueals = 0;
        gRailCartSqueal = [](const char*, const float*) { ++gSqueals; };
        gCharacterInstances = c.get();
        gCharacterCount = 1;
        c->entry = &entry;
        c->typeBlock.action.id = -1;
        // The cart names its rider by index, and index 0 is the fixture's character because the
        // instance array is pointed at it.
        records[0].character = 0;
        records[0].flags = kMinecartUsed;
        table.records = records;
        table.count = table.usedCount = 1;
        world->cartTable = &table;
        gCurrentWorld = world.get();
        // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity matrix and any tilt
        // can be read straight from its elements.
        for (int32_t i = 0; i < 16; ++i)
            c->groundMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    ~RailCartTest() override
    {
        Game_FrameTime = savedFrameTime;
        gCurrentWorld = savedWorld;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        gRailCartSqueal = savedSqueal;
    }
    // A frame of the hook with the controller taking the request.
    void Frame()
    {
        CharType_RailCartHook(c.get());
        c->animation.current = c->animation.next;
        // Slot 0 is the current animation and slot 2 the requested one.
        for (auto& ch : records[0].channelAnims)
            ch[0] = ch[2];
    }
};

TEST_F(RailCartTest, TheLeanPicksTheAnimationAndALeanOfExactlyTheThresholdIsIdle)
{
    struct Case {
        float lean;
        int16_t anim;
    } cases[] = {{0.0f, kAnimRailsIdle}, {0.05f, kAnimRailsIdle}, {-0.05f, kAnimRailsIdle},
                 {0.06f, kAnimRailsRight}, {-0.5f, kAnimRailsLeft}};
    // The cases run on from one another without a reset, so each request must also replace the one
    // before it.
    for (const Case& k : cases) {
        records[0].lean = k.lean;
        Frame();
        EXPECT_EQ(c->animation.next, k.anim) << k.lean;
        EXPECT_EQ(records[0].channelAnims[0][2], k.anim);
        EXPECT_EQ(records[0].channelAnims[1][2], k.anim);
    }
}

TEST_F(RailCartTest, TheSquealPlaysOnceAsTheLeanStarts)
{
    records[0].lean = 0.5f;
    CharType_RailCartHook(c.get());
    CharType_RailCartHook(c.get()); // the controller has not switched yet
    EXPECT_EQ(gSqueals, 1);
    Frame();
    Frame();
    EXPECT_EQ(gSqueals, 1) << "not every frame";
    // Passing through idle first makes the next lean a new start, which is what brings the second
    // squeal.
    records[0].lean = 0.0f;
    Frame();
    records[0].lean = -0.5f;
    Frame();
    EXPECT_EQ(gSqueals, 2) << "again for the other side";
}

TEST_F(RailCartTest, ACartWithoutLeanAnimationsTiltsThirtyDegreesPerUnitAndNeverSqueals)
{
    // With only the idle animation left, a lean has to take the tilt path.
    model.Have({kAnimRailsIdle});
    records[0].lean = 1.0f;
    Frame();
    EXPECT_EQ(gSqueals, 0);
    // -5461 units about Z: the X axis turns 30 degrees down.
    EXPECT_NEAR(c->groundMatrix[0], std::cos(30.0f * 3.14159265f / 180.0f), 1e-3f);
    // Only the size is checked: sin 30 is 0.5.
    EXPECT_NEAR(std::fabs(c->groundMatrix[1]), 0.5f, 1e-3f);
    EXPECT_NEAR(c->groundMatrix[13], 0.2f * 0.5f, 1e-3f) << "lifted by 0.2 sin(tilt)";
}

TEST_F(RailCartTest, ACartOnNoRailOnlyKeepsItsFallTime)
{
    // Clearing the flags takes the cart out of use, so the lookup finds none and the lean below
    // must have no effect.
    records[0].flags = 0;
    records[0].lean = 0.5f;
    c->animation.next = 5;
    CharType_RailCartHook(c.get());
    CharType_RailCartHook(c.get());
    // Two calls of 0.1 s each add up while the fall animation stays requested.
    EXPECT_FLOAT_EQ(c->fallTime, 0.2f);
    EXPECT_EQ(c->animation.next, 5);
    // Still -1, which shows that nothing was requested on the channel.
    EXPECT_EQ(records[0].channelAnims[0][2], -1);
    c->animation.next = 41; // "fall2" counts only for types with the further falls
    CharType_RailCartHook(c.get());
    EXPECT_EQ(c->fallTime, 0.0f);
    // The same animation now counts as a fall, and the time starts again from the zero checked
    // above, so one call gives 0.1.
    entry.kindFlags |= 1u << 5;
    CharType_RailCartHook(c.get());
    EXPECT_FLOAT_EQ(c->fallTime, 0.1f);
    EXPECT_EQ(Character_LocomoteHook(c.get()), 0);
}

} // namespace
