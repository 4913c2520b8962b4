/*
 * Checks the split-screen state by calling it and by setting its fields directly: players joining
 * and leaving, the split test, pad and turn lookups, and join or split transitions. The last test
 * covers the framework's per-view cameras. The split-screen tests share a fixture that initialises
 * a fresh state with two views, and players are added before their slots or views are used. Some
 * calls also read process-wide variables, so tests that change the current player, the camera
 * block or the camera pool set them back at the end.
 */
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "gameapi/framework/GameFrameworkRun.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct SplitScreenTest : ::testing::Test {
    VirtualSplitScreen s;
    void SetUp() override
    {
        VirtualSplitScreen_Init(&s);
        // The view count limits which views weigh in the split test and which ones Reset gives
        // back. It does not limit AddPlayer, which hands out views 2 and 3 as well in a later
        // test.
        s.viewCount = 2;
    }
    // The slot list and the player-to-slot table must stay inverse to each other: looking up slot
    // k's player and then that player's slot has to lead back to k. Inserting or removing in the
    // middle shifts slots, so both sides need updating.
    void ExpectSlotsMatchPlayers()
    {
        for (int32_t k = 0; k < s.activeSlots; ++k) {
            const int32_t p = VirtualSplitScreen_GetSlotPlayer(&s, k);
            ASSERT_GE(p, 0);
            EXPECT_EQ(VirtualSplitScreen_GetPlayerSlot(&s, p), k) << "player " << p;
        }
    }
};

TEST_F(SplitScreenTest, SplitNeedsTwoSlotsAWeightAndASplittingMode)
{
    VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
    // A full weight on the only slot shows that the weight alone does not split the screen.
    s.views[0].splitWeight = 1.0f;
    EXPECT_EQ(VirtualSplitScreen_IsSplit(&s), 0); // one slot
    VirtualSplitScreen_AddPlayer(&s, 1, 1, 0);
    s.views[0].splitWeight = 0.0f;

    // Each row changes the weights, the mode or slot 1's view index, and either view's weight is
    // enough for a split. The NaN row expects a split, so a weight test written as greater than
    // zero would fail it.
    struct Case {
        float w0, w1;
        int32_t mode;
        int8_t view1;
        int32_t expected;
    } cases[] = {
        {0.0f, 0.0f, 0, 1, 0},
        {0.0f, 0.3f, 0, 1, 1},
        {0.3f, 0.0f, 0, 1, 1},
        {0.0f, 0.3f, 3, 1, 0},
        {0.0f, std::numeric_limits<float>::quiet_NaN(), 1, 1, 1},
        {0.0f, 0.3f, 0, -1, 0}, // no view: weight 0
        {0.0f, 0.3f, 0, 2, 0},  // not below the view count
    };
    for (const Case& c : cases) {
        s.views[0].splitWeight = c.w0;
        s.views[1].splitWeight = c.w1;
        s.mode = c.mode;
        s.slots[1].view = c.view1;
        EXPECT_EQ(VirtualSplitScreen_IsSplit(&s), c.expected) << c.w0 << " " << c.w1 << " " << c.mode << " "
                                                              << int(c.view1);
    }
    s.slots[1].view = -1;
    EXPECT_EQ(VirtualSplitScreen_GetSlotView(&s, 1), nullptr);
    s.slots[1].view = 1;
    EXPECT_EQ(VirtualSplitScreen_GetSlotView(&s, 1), &s.views[1]);
}

TEST_F(SplitScreenTest, ProjectionAndTransformUseThePlayersView)
{
    VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
    SplitScreenView* v = VirtualSplitScreen_GetSlotView(&s, 0);
    ASSERT_NE(v, nullptr);
    RyMtxSetIdentity(v->projection);
    // With identity elsewhere, w becomes 2 for any point, so (2, 4, 6) projects to (1, 2, 3) after
    // the divide.
    v->projection[15] = 2.0f; // w = 2
    const float p[3] = {2.0f, 4.0f, 6.0f};
    float out[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
    VirtualSplitScreen_ProjectToPlayerView(&s, 0, p, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    // The transform does not divide: x stays 2, and w is written as a fourth element, so the
    // output needs room for four floats.
    VirtualSplitScreen_TransformToView(&s, 0, p, out);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[3], 2.0f);

    // None of these player numbers has a slot, and both calls must then leave the output as it
    // was.
    float untouched[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
    for (int32_t player : {1, -1, 40}) {
        VirtualSplitScreen_ProjectToPlayerView(&s, player, p, untouched);
        VirtualSplitScreen_TransformToView(&s, player, p, untouched);
    }
    for (float f : untouched) EXPECT_EQ(f, -7.0f);
}

// AddPlayer returns the new number of active slots, and its third argument is the sort key.
// Players 0, 1 and 2 with keys 3, 1 and 2 therefore end in the order 1, 2, 0.
TEST_F(SplitScreenTest, AddSortsByKeyAndRemoveMovesSlotsDown)
{
    EXPECT_EQ(VirtualSplitScreen_AddPlayer(&s, 0, 3, 1), 1);
    EXPECT_EQ(VirtualSplitScreen_AddPlayer(&s, 1, 1, 1), 2);
    EXPECT_EQ(VirtualSplitScreen_AddPlayer(&s, 2, 2, 1), 3);
    EXPECT_EQ(VirtualSplitScreen_GetSlotPlayer(&s, 0), 1);
    EXPECT_EQ(VirtualSplitScreen_GetSlotPlayer(&s, 1), 2);
    EXPECT_EQ(VirtualSplitScreen_GetSlotPlayer(&s, 2), 0);
    ExpectSlotsMatchPlayers();
    EXPECT_EQ(VirtualSplitScreen_GetSlotPlayer(&s, 3), -1); // the count
    EXPECT_EQ(VirtualSplitScreen_GetSlotPlayer(&s, -1), -1);

    // 0x80 reads as -128, so player 3 sorts ahead of key 1 and takes slot 0, moving the others up
    // by one.
    VirtualSplitScreen_AddPlayer(&s, 3, 0x80, 1); // negative as a signed byte
    EXPECT_EQ(VirtualSplitScreen_GetSlotPlayer(&s, 0), 3);
    ExpectSlotsMatchPlayers();

    VirtualSplitScreen_RemovePlayer(&s, 3);
    EXPECT_EQ(s.activeSlots, 3);
    EXPECT_EQ(VirtualSplitScreen_GetSlotPlayer(&s, 0), 1);
    EXPECT_EQ(VirtualSplitScreen_GetPlayerSlot(&s, 3), -1);
    ExpectSlotsMatchPlayers();
    // After the slots move down, the vacated last one is cleared, so no player is listed twice.
    EXPECT_EQ(s.slots[3].player, kSplitNoPlayer);
    VirtualSplitScreen_RemovePlayer(&s, 3); // no slot: nothing
    EXPECT_EQ(s.activeSlots, 3);

    VirtualSplitScreen_Reset(&s);
    EXPECT_EQ(s.activeSlots, 0);
    for (const SplitScreenSlot& e : s.slots) {
        EXPECT_EQ(e.player, kSplitNoPlayer);
        EXPECT_EQ(e.playerSlot, kSplitNoSlot);
    }
    // Only records below the view count are given back.
    EXPECT_EQ(s.views[0].inUse, 0);
    EXPECT_EQ(s.views[1].inUse, 0);
    EXPECT_EQ(s.views[2].inUse, 1);
}

// Views are given out lowest free index first, independent of the slot order. When player 1
// leaves, view 1 becomes free, and player 7, sorted last by key 9 into slot 4, receives it.
TEST_F(SplitScreenTest, ViewsAreTakenAndGivenBack)
{
    for (int32_t p = 0; p < 5; ++p) VirtualSplitScreen_AddPlayer(&s, p, static_cast<uint8_t>(p), 0);
    EXPECT_EQ(s.slots[0].view, 0);
    EXPECT_EQ(s.slots[3].view, 3);
    EXPECT_EQ(s.slots[4].view, -1); // all four taken
    VirtualSplitScreen_RemovePlayer(&s, 1);
    VirtualSplitScreen_AddPlayer(&s, 7, 9, 0);
    EXPECT_EQ(s.slots[4].view, 1);
}

TEST_F(SplitScreenTest, ModeThreeRemovesEveryPlayerAndRefusesAdds)
{
    VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
    VirtualSplitScreen_AddPlayer(&s, 1, 1, 0);
    VirtualSplitScreen_SetMode(&s, 3, 2);
    EXPECT_EQ(s.activeSlots, 0);
    EXPECT_EQ(s.viewCount, 0);
    // The refused add returns 5, the player number passed in, so the result is not a slot count in
    // this mode.
    EXPECT_EQ(VirtualSplitScreen_AddPlayer(&s, 5, 0, 0), 5);
    EXPECT_EQ(s.activeSlots, 0);
    VirtualSplitScreen_SetMode(&s, -1, 0);
    EXPECT_EQ(s.mode, -1);
    // Leaving mode 3 for mode 1 brings the view count back from 0 to 2.
    VirtualSplitScreen_SetMode(&s, 1, 0);
    EXPECT_EQ(s.viewCount, 2);
}

TEST_F(SplitScreenTest, PlayersPadsAndTurns)
{
    VirtualSplitScreen_AddPlayer(&s, 4, 0, 0);
    VirtualSplitScreen_AddPlayer(&s, 6, 1, 0);
    s.views[0].controller = 2;
    s.views[1].controller = 3;
    // Player numbers from outside carry a higher part: with this base, 0x106 stands for player 6
    // of this state.
    s.playerBase = 0x105;
    EXPECT_EQ(VirtualSplitScreen_FindViewByPad(&s, 3), &s.views[1]);
    EXPECT_EQ(VirtualSplitScreen_FindViewByPad(&s, 9), nullptr);
    EXPECT_EQ(VirtualSplitScreen_FindPlayerByPad(&s, 3), 6);
    // An unknown pad yields player 0, so the result alone does not tell player 0 from no match;
    // the view lookup returns null instead.
    EXPECT_EQ(VirtualSplitScreen_FindPlayerByPad(&s, 9), 0);
    EXPECT_EQ(VirtualSplitScreen_GetPadOfPlayer(&s, 6), 3);
    // Player 1 has no slot and so no view to ask; the expected pad 5 equals the low byte of the
    // base 0x105.
    EXPECT_EQ(VirtualSplitScreen_GetPadOfPlayer(&s, 1), 5);

    gSplitScreenCurrentPlayer = 0x106;
    EXPECT_EQ(VirtualSplitScreen_GetCurrentPlayer(&s), 6);
    gSplitScreenCurrentPlayer = 0x107;
    // 0x107 would be player 7, who has no slot, hence -1.
    EXPECT_EQ(VirtualSplitScreen_GetCurrentPlayer(&s), -1);
    // Before mode 2 is set the turn test passes even for a current player without a slot. In mode
    // 2 it passes only when the current player equals turnPlayer, as the next checks show with
    // 0x107 and 0x106.
    EXPECT_EQ(VirtualSplitScreen_IsCurrentPlayersTurn(&s), 1);
    s.mode = 2;
    s.turnPlayer = 0x106;
    EXPECT_EQ(VirtualSplitScreen_IsCurrentPlayersTurn(&s), 0);
    gSplitScreenCurrentPlayer = 0x106;
    EXPECT_EQ(VirtualSplitScreen_IsCurrentPlayersTurn(&s), 1);
    // This variable outlives the fixture, so it is cleared for the tests that follow.
    gSplitScreenCurrentPlayer = 0;
}

// Lets a test set readiness by hand and count how often Act is called.
struct Player : SplitScreenPlayer {
    int32_t ready = 0;
    int32_t acted = 0;
    int32_t IsReady() override { return ready; }
    void Act() override { ++acted; }
};

// With one of two players ready the result is 0 and that player's Act runs once. When both are
// ready the result is 1 and nobody acts again, which is why both counters still read 1.
TEST_F(SplitScreenTest, AllPlayersReadyTellsTheFirstReadyOne)
{
    Player a, b;
    SplitScreenPlayer* players[2] = {&a, &b};
    VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
    EXPECT_EQ(VirtualSplitScreen_AllPlayersReady(&s, players), 0); // one slot
    VirtualSplitScreen_AddPlayer(&s, 1, 1, 0);
    b.ready = 1;
    EXPECT_EQ(VirtualSplitScreen_AllPlayersReady(&s, players), 0);
    EXPECT_EQ(b.acted, 1);
    a.ready = 1;
    EXPECT_EQ(VirtualSplitScreen_AllPlayersReady(&s, players), 1);
    EXPECT_EQ(a.acted, 1);
    EXPECT_EQ(b.acted, 1);
}

struct Character : SplitScreenCharacter {
    float p[3];
    void GetPosition(float* out) const override
    {
        for (int i = 0; i < 3; ++i) out[i] = p[i];
    }
};

// Both transitions need a split screen and a valid slot; otherwise the state stays 0 and the
// weights are not touched.
TEST_F(SplitScreenTest, TransitionsStartOnlyWhileSplit)
{
    VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
    VirtualSplitScreen_AddPlayer(&s, 1, 1, 0);
    Character c0, c1;
    c0.p[0] = 1.0f, c0.p[1] = 2.0f, c0.p[2] = 3.0f;
    c1.p[0] = 7.0f, c1.p[1] = 8.0f, c1.p[2] = 9.0f;
    SplitScreenCharacter* characters[2] = {&c0, &c1};
    const float target[3] = {5.0f, 0.0f, 5.0f};

    VirtualSplitScreen_BeginJoin(&s, 0, 1, 2, characters);
    VirtualSplitScreen_BeginSplit(&s, target, 0);
    EXPECT_EQ(s.transitionState, 0); // both weights 0
    EXPECT_EQ(s.views[0].splitWeight, 0.0f);

    s.views[1].splitWeight = 0.5f;
    VirtualSplitScreen_BeginJoin(&s, -1, 1, 2, characters);
    EXPECT_EQ(s.transitionState, 0);

    s.views[0].position[0] = 4.0f;
    s.views[1].position[0] = -4.0f;
    gSplitScreenCameraBlock[3] = 42.0f;
    // The direction is the transition slot's view position minus the other view's, normalised: 4 -
    // (-4) = 8 gives 1 in x. For slot 1 further down the same positions give -1.
    VirtualSplitScreen_BeginJoin(&s, 0, 11, 12, characters);
    EXPECT_EQ(VirtualSplitScreen_IsJoining(&s), 1);
    EXPECT_EQ(s.target[0], 7.0f); // the other player's character
    EXPECT_EQ(s.target[3], 1.0f);
    EXPECT_EQ(s.transitionSlot, 0);
    EXPECT_FLOAT_EQ(s.direction[0], 1.0f);
    EXPECT_EQ(s.views[0].splitWeight, 1.0f);
    EXPECT_EQ(s.savedCamera[3], 42.0f);
    EXPECT_EQ(s.flags[0], 1);
    EXPECT_EQ(s.joinParams[1], 12);

    // View 1 still has weight 0.5, so the screen counts as split and the next call is accepted.
    // Clearing view 0 makes the weight written by that call visible.
    s.views[0].splitWeight = 0.0f;
    VirtualSplitScreen_BeginSplit(&s, target, 1);
    EXPECT_EQ(VirtualSplitScreen_IsSplitting(&s), 1);
    EXPECT_EQ(s.transitionSlot, 1);
    EXPECT_EQ(s.target[2], 5.0f);
    EXPECT_FLOAT_EQ(s.direction[0], -1.0f);
    EXPECT_EQ(s.views[0].splitWeight, 1.0f); // the other slot's view
    gSplitScreenCameraBlock[3] = 0.0f;
}

} // namespace

namespace {

// The third argument decides whether the replaced camera returns to the pool. Bits 0, 1 and 2 of
// the used mask stand for a, b and c, so giving back a turns 0b111 into 0b110, and giving back c
// later leaves 0b010.
TEST(FrameworkViewCameras, SetReplacesAndMayGiveTheOldCameraBack)
{
    const RyCameraPool savedPool = ryCameraPool;
    RYCAMERA* savedSlots[4];
    std::memcpy(savedSlots, gGameFrameworkStartUpState.cameras, sizeof savedSlots);
    // An empty pool makes the three takes below receive the lowest bits, on which the expected
    // masks depend.
    ryCameraPool.used = 0;
    RYCAMERA* a = RyCameraPoolTake(&ryCameraPool);
    RYCAMERA* b = RyCameraPoolTake(&ryCameraPool);
    RYCAMERA* c = RyCameraPoolTake(&ryCameraPool);
    ASSERT_TRUE(a && b && c);
    RYCAMERA outside{};

    GameFramework_SetViewCamera(nullptr, a, 0, 1);
    EXPECT_EQ(GameFramework_GetViewCamera(nullptr, 1), a);
    GameFramework_SetViewCamera(nullptr, b, 1, 1); // a goes back
    EXPECT_EQ(GameFramework_GetViewCamera(nullptr, 1), b);
    EXPECT_EQ(ryCameraPool.used, 0b110u);
    GameFramework_SetViewCamera(nullptr, c, 0, 1); // b stays taken
    EXPECT_EQ(ryCameraPool.used, 0b110u);
    GameFramework_SetViewCamera(nullptr, &outside, 1, 1);
    EXPECT_EQ(ryCameraPool.used, 0b010u);
    GameFramework_SetViewCamera(nullptr, b, 1, 1); // a camera of no pool is only forgotten
    EXPECT_EQ(ryCameraPool.used, 0b010u);
    // Views outside the camera table store nothing and read back as null, and the pool mask stays
    // unchanged even with giving back requested.
    for (int32_t view : {-1, 4, 100}) {
        GameFramework_SetViewCamera(nullptr, a, 1, view);
        EXPECT_EQ(GameFramework_GetViewCamera(nullptr, view), nullptr);
    }
    EXPECT_EQ(ryCameraPool.used, 0b010u);

    // The camera table and the pool are shared by the whole process, so both are restored
    // together.
    std::memcpy(gGameFrameworkStartUpState.cameras, savedSlots, sizeof savedSlots);
    ryCameraPool = savedPool;
}

} // namespace
