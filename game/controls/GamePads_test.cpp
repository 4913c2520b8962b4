/*
 * Checks the pad layer against expected values: the slot table, stick directions, timers, the
 * choice of read mode, rumble requests and the mapping from ports to devices. The fixtures build
 * on one another: GamePadsTest lays the slots out in its own buffer, GamePadReadTest adds a world
 * and two players, and two more derive from that for rumble and for ports. Most of what is tested
 * lives in globals (gGamePads, RyPadRecords, PlayerSlots, gPadRumble), so a fixture keeps the
 * values it replaces and puts them back in TearDown. A derived SetUp runs its base first and a
 * derived TearDown runs its base last. Tests drive the layer by writing an engine record, calling
 * a read and inspecting the slot.
 */
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/controls/PadSlotRecord.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives a test a fresh table of 64 slots. The slots lie inside memory_, so gGamePads points into
// this fixture and must be cleared before the buffer goes.
class GamePadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 0xCD fill makes a slot that was not zeroed show up in the tests. The 64 spare bytes
        // cover the offset of 3 below and the up to 15 bytes lost to alignment.
        memory_.assign(sizeof(GamePadState) * kGamePadSlots + 64, 0xCD);
        // Starts off a 16-byte boundary on purpose, so that the alignment check below fails if the
        // cursor is used as it stands.
        uint8_t* cursor = memory_.data() + 3;
        ASSERT_TRUE(GamePads_InitFrom(&cursor, memory_.data() + memory_.size()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(gGamePads) % 16, 0u);
    }
    void TearDown() override { GamePads_Clear(); }
    std::vector<uint8_t> memory_;
};

TEST(GamePadSticks, TheThresholdLiesJustPastEightyFive)
{
    // The distance is taken from 127.5, so 42 and 213 are both 85.5 away and count, while 43 and
    // 212 are 84.5 away and do not. The axes are judged separately, which lets a corner set two
    // bits.
    struct Case {
        uint8_t x, y;
        uint32_t mask;
    } cases[] = {
        {42, 42, kPadLeft | kPadUp},      // -85.5
        {43, 43, 0},                      // -84.5
        {213, 213, kPadRight | kPadDown}, // 85.5
        {212, 128, 0},
        {0, 255, kPadLeft | kPadDown},
        {128, 0, kPadUp},
    };
    // The bytes are cast to int because a uint8_t would be streamed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(GamePad_StickMask(c.x, c.y), c.mask) << int(c.x) << " " << int(c.y);
}

TEST(GamePadSticks, AHeldDirectionIsNewOnlyOnItsFirstRead)
{
    // The three words carry the state from one call to the next, so the order of the calls
    // matters. New bits are those in the mask that the last call did not have: 0x9000 after 0x8000
    // leaves 0x1000, which is up.
    uint32_t directions = 0, fresh = 0, previous = 0;
    GamePad_SetDirections(kPadLeft, &directions, &fresh, &previous);
    EXPECT_EQ(fresh, kPadLeft);
    GamePad_SetDirections(kPadLeft | kPadUp, &directions, &fresh, &previous);
    EXPECT_EQ(directions, kPadLeft | kPadUp);
    EXPECT_EQ(fresh, kPadUp);
    GamePad_SetDirections(kPadLeft | kPadUp, &directions, &fresh, &previous);
    EXPECT_EQ(fresh, 0u);
    // A read with the stick at rest has to come between two pushes for the same direction to count
    // as new again.
    GamePad_SetDirections(0, &directions, &fresh, &previous);
    GamePad_SetDirections(kPadLeft, &directions, &fresh, &previous);
    EXPECT_EQ(fresh, kPadLeft);
}

TEST_F(GamePadsTest, SlotsStartEmptyAndRunOutAfterSixtyFour)
{
    // Only port 0 starts with an engine record. Having one does not mark the slot as allocated, so
    // the loop below still gets slot 0 first.
    EXPECT_EQ(gGamePads[0].engineRecord, &RyPadRecords[0]);
    EXPECT_EQ(gGamePads[1].engineRecord, nullptr);
    EXPECT_EQ(gGamePads[63].words[1], 0u);
    for (int32_t i = 0; i < kGamePadSlots; ++i)
        EXPECT_EQ(GamePad_AllocSlot(), &gGamePads[i]);
    EXPECT_EQ(GamePad_AllocSlot(), nullptr);
    // Clearing the allocated bit is all it takes to free a slot. The search goes by that bit, so
    // the hole at 10 is found although the slots around it are taken.
    gGamePads[10].flags &= ~kPadSlotAllocated;
    EXPECT_EQ(GamePadState_Alloc(), &gGamePads[10]);
}

TEST(GamePadSlots, TheSlotsNeedRoom)
{
    // This test runs without the fixture, so it keeps and restores the global table pointer
    // itself.
    GamePadState* const kept = gGamePads;
    gGamePads = nullptr;
    uint8_t small[64];
    uint8_t* cursor = small;
    EXPECT_FALSE(GamePads_InitFrom(&cursor, small + sizeof small));
    // A failed set-up must leave the cursor where it was, so that the caller can still use the
    // room.
    EXPECT_EQ(cursor, small);
    EXPECT_EQ(GamePad_AllocSlot(), nullptr); // no slots
    gGamePads = kept;
}

TEST_F(GamePadsTest, AHandOverMovesThePadStateAcross)
{
    GamePadState& from = gGamePads[2];
    from.words[1] = 0x40;
    from.requested = 0x800;
    from.leftDirections = kPadUp;
    from.stickMagnitude = 0.8f;
    from.dirZ = 0.5f;
    from.handOverFloat = 2.0f;
    from.flags = kPadSlotAllocated | kPadSlotHandOverBit;
    GamePad_HandOver(&from, &gGamePads[3]);
    EXPECT_EQ(gGamePads[3].words[1], 0x40u);
    EXPECT_EQ(gGamePads[3].stickMagnitude, 0.8f);
    // Slot 3 was never allocated here; its allocated bit arrives with the copied flags.
    EXPECT_EQ(gGamePads[3].flags, kPadSlotAllocated | kPadSlotHandOverBit);
    EXPECT_EQ(from.words[1], 0u);
    EXPECT_EQ(from.requested, 0u);
    EXPECT_EQ(from.stickMagnitude, 0.0f);
    EXPECT_EQ(from.dirZ, 0.0f);
    EXPECT_EQ(from.handOverFloat, 0.0f);
    // The source loses only the hand-over bit, 0x9 becoming 0x1, and so stays allocated to its
    // holder.
    EXPECT_EQ(from.flags, kPadSlotAllocated);
    EXPECT_EQ(from.leftDirections, kPadUp); // directions stay
}

TEST(GamePadSticks, AStickChangesWhenPushedReleasedOrTurnedPastFortyFiveDegrees)
{
    // Angles are 16-bit with 65536 to a full turn, so 45 degrees is 8192. Exactly 8192 is not yet
    // a change; 8193 is.
    GamePadState s;
    EXPECT_EQ(GamePad_StickChanged(&s), 0); // still at rest
    s.previousMagnitude = 1.0f;
    EXPECT_EQ(GamePad_StickChanged(&s), 1); // released
    s.stickMagnitude = 1.0f;
    s.previousAngle = 0;
    s.stickAngle = 8192;
    EXPECT_EQ(GamePad_StickChanged(&s), 0);
    s.stickAngle = 8193;
    EXPECT_EQ(GamePad_StickChanged(&s), 1);
    // Stored as 57343, which is a turn of 8193 the other way. The difference has to wrap as a
    // signed 16-bit value for small turns across zero to stay small.
    s.stickAngle = uint16_t(-8193);
    EXPECT_EQ(GamePadState_DirectionChanged(&s), 1);
    // An angle of 100 is well within the limit, so the change reported below can come only from
    // the previous magnitude being zero.
    s.stickAngle = 100;
    s.previousMagnitude = 0.0f;
    EXPECT_EQ(GamePad_StickChanged(&s), 1); // pushed
    EXPECT_EQ(GamePad_StickChanged(nullptr), 0);
}

TEST(GamePadTimers, TimersCountDownByTheFrameTime)
{
    // Covers a running timer, one already at zero, which must not go negative, and the frame
    // counter. That counter is unsigned, so the third update must stop at 0 and not wrap to a huge
    // count.
    PadTimers t;
    t.timer1 = 0.5f;
    t.timer2 = 0.0f;
    t.frames = 2;
    PadTimers_Update(&t);
    EXPECT_FLOAT_EQ(t.timer1, 0.5f - Game_FrameTime);
    EXPECT_EQ(t.timer2, 0.0f);
    EXPECT_EQ(t.frames, 1u);
    PadTimers_Update(&t);
    PadTimers_Update(&t);
    EXPECT_EQ(t.frames, 0u);
    t.word1 = 7;
    PadTimers_Reset(&t);
    EXPECT_EQ(t.timer1, 0.0f);
    EXPECT_EQ(t.frames, 0u);
    // A reset clears the timers and the frame count but leaves word1 as it was.
    EXPECT_EQ(t.word1, 7);
}

TEST(GamePadMasks, TheMaskWordsStartAsTheButtonsTheyName)
{
    // Other tests change the live words (the control defaults, the menus).
    EXPECT_EQ(kPadMasksAtStart[1], 0x800u);
    // 0x850 joins words 1, 2 and 5: 0x800, 0x40 and 0x10.
    EXPECT_EQ(kPadMasksAtStart[12], 0x850u);
    EXPECT_EQ(kPadMasksAtStart[19], 0x40u);
    EXPECT_EQ(kPadMasksAtStart[20], 0x10u);
}

} // namespace

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

namespace {

// Sets up two ports that are read differently: player 0 is player-controlled and gets a full read,
// player 1 is not and gets the Start-only read. Both records are present and at rest, so a test
// changes only what it is about.
class GamePadReadTest : public GamePadsTest {
protected:
    void SetUp() override
    {
        GamePadsTest::SetUp();
        savedWorld_ = gCurrentWorld;
        savedCount_ = gPlayerCount;
        for (int i = 0; i < 2; ++i)
            savedSlots_[i] = PlayerSlots[i];
        savedRecords_[0] = RyPadRecords[0];
        savedRecords_[1] = RyPadRecords[1];
        // A current world with an unflagged level is needed for the Start-only mode to appear at
        // all; with no world, port 1 would be read fully.
        world_.level = &level_;
        gCurrentWorld = &world_;
        gPlayerCount = 2;
        player1_.stateFlags = kCharPlayerControlled;
        PlayerSlots[0] = &player1_;
        PlayerSlots[1] = &player2_;
        // Initialising the table gives a record to port 0 only, so port 1 gets its own here.
        gGamePads[1].engineRecord = &RyPadRecords[1];
        for (int i = 0; i < 2; ++i)
            GamePadsTest_PresentPad(RyPadRecords[i]);
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        gPlayerCount = savedCount_;
        for (int i = 0; i < 2; ++i)
            PlayerSlots[i] = savedSlots_[i];
        RyPadRecords[0] = savedRecords_[0];
        RyPadRecords[1] = savedRecords_[1];
        gGamePadGlobals = GamePadGlobals{};
        // The base goes last because it drops the slot table that the derived fixtures' tests work
        // on.
        GamePadsTest::TearDown();
    }
    WorldInfo world_;
    LevelRecord level_;
    CharacterInstance player1_, player2_;
    WorldInfo* savedWorld_ = nullptr;
    int32_t savedCount_ = 0;
    CharacterInstance* savedSlots_[2] = {};
    RyPadRecord savedRecords_[2];
};

TEST_F(GamePadReadTest, AComputerDrivenSecondPlayerReportsOnlyStart)
{
    RyPadRecords[1].buttons = RyPadRecords[1].pressed = 0x40; // Cross
    EXPECT_EQ(GamePad_Read(1), 3);
    EXPECT_EQ(gGamePads[1].requested, 0u);
    EXPECT_EQ(gGamePads[1].words[1], 0u);
    // Of 0x840 only 0x800 gets through to the slot. The slot also stays inactive, which keeps it
    // out of the refresh of active players.
    RyPadRecords[1].pressed = 0x840; // Cross and Start
    EXPECT_EQ(GamePad_Read(1), 3);
    EXPECT_EQ(gGamePads[1].requested, 0x800u);
    EXPECT_EQ(gGamePads[1].active, 0);
}

TEST_F(GamePadReadTest, APlayerControlledPadIsReadFully)
{
    RyPadRecord& pad = RyPadRecords[0];
    pad.buttons = 0x40;
    pad.pressed = 0x40;
    pad.sticks[0] = 42;  // left x
    pad.sticks[3] = 213; // right y
    EXPECT_EQ(GamePad_Read(0), 2);
    // A reference to the live slot, so the checks after the second read see what that read stored.
    const GamePadState& s = gGamePads[0];
    EXPECT_EQ(s.words[1], 0x40u);
    EXPECT_EQ(s.leftDirections, kPadLeft);
    EXPECT_EQ(s.leftNew, kPadLeft);
    EXPECT_EQ(s.rightDirections, kPadDown);
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(gGamePadGlobals.lastActive, &pad);
    EXPECT_EQ(GamePad_Read(0), 2);
    EXPECT_EQ(s.leftNew, 0u); // held over two reads
}

TEST_F(GamePadReadTest, TheCutsceneRefreshReadsOnlyPadsAlreadyInUse)
{
    RyPadRecords[0].pressed = RyPadRecords[0].buttons = 0x40;
    RyPadRecords[1].pressed = RyPadRecords[1].buttons = 0x840;
    // A marker value: any read of port 1 would overwrite it, so finding it unchanged proves the
    // port was skipped.
    gGamePads[1].requested = 0x1234; // never read: left alone
    GamePads_RefreshActivePlayers();
    // Port 0 is skipped too, although its pad has a button pressed, because no full read has yet
    // made the slot active.
    EXPECT_EQ(gGamePads[0].requested, 0u);
    EXPECT_EQ(gGamePads[1].requested, 0x1234u);
    ASSERT_EQ(GamePad_Read(0), 2); // the first full read makes the slot active
    RyPadRecords[0].pressed = 0x20;
    GamePads_RefreshActivePlayers();
    EXPECT_EQ(gGamePads[0].requested, 0x20u);
    EXPECT_EQ(gGamePads[1].requested, 0x1234u);
}

TEST_F(GamePadReadTest, WithoutAnEnginePadFullAndStartOnlyReadsGiveZero)
{
    gGamePads[0].engineRecord = nullptr;
    gGamePads[1].engineRecord = nullptr;
    // A stale held word: a full read that finds no pad must clear it, or the buttons would stay
    // held after the pad is gone.
    gGamePads[0].words[1] = 5;
    EXPECT_EQ(GamePad_Read(0), 0); // mode 2
    EXPECT_EQ(gGamePads[0].words[1], 0u);
    EXPECT_EQ(GamePad_Read(1), 3 - 3); // mode 3
    EXPECT_EQ(GamePad_Read(5), 1);     // no player slot: ignored
    gGamePads[1].engineRecord = &RyPadRecords[1];
    // The record is still there but lacks the active flag, and that counts the same as having no
    // record.
    RyPadRecords[1].flags = 0; // disconnected
    EXPECT_EQ(GamePad_Read(1), 0);
}

TEST_F(GamePadReadTest, MenusTheTitleLevelAndFlaggedLevelsReadEveryPadFully)
{
    // Reading a single port leaves the one-shot flag set; only GamePads_ReadAll clears it, after
    // its ports are done, so one request covers them all. That is why port 1 falls back to mode 3
    // only after that call.
    gGamePadGlobals.fullReadOnce = 1;
    EXPECT_EQ(GamePad_Read(1), 2);
    GamePads_ReadAll();
    EXPECT_EQ(gGamePadGlobals.fullReadOnce, 0);
    EXPECT_EQ(GamePad_Read(1), 3);
    level_.flags = 0x400;
    EXPECT_EQ(GamePad_Read(1), 2);
    level_.flags = 0;
    gCurrentWorld = nullptr;
    EXPECT_EQ(GamePad_Read(1), 2);
}

} // namespace

namespace {

struct RumbleRequest {
    RyPadRecord* pad;
    float seconds;
    int32_t level;
    float strength;
};
// Global because gPadRumble is a plain function pointer: only a lambda without captures converts
// to it, so the recorder has nowhere else to write.
std::vector<RumbleRequest> gRumbles;

TEST_F(GamePadReadTest, RumbleRequestsGoToThePlayersPadsWithTheirSeconds)
{
    const PadRumbleEntry saved = gPadRumble;
    const float savedRate = Game_FrameRate;
    Game_FrameRate = 60.0f;
    gRumbles.clear();
    gPadRumble = [](RyPadRecord* pad, float seconds, int32_t level, int32_t, float strength) {
        gRumbles.push_back({pad, seconds, level, strength});
    };
    gGamePads[0].engineRecord = &RyPadRecords[0];
    player1_.typeBlock.control = &gGamePads[0];
    player2_.typeBlock.control = &gGamePads[1]; // computer-driven: no request
    // At 60 frames a second 30 frames last 0.5 s, which beats the 0 s passed. The level is the
    // strength times 255 cut to a whole number: 0.5 gives 127.5, sent as 127.
    GamePad_RumbleAllPlayers(0.5f, 0.0f, 30);
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_EQ(gRumbles[0].pad, &RyPadRecords[0]);
    EXPECT_FLOAT_EQ(gRumbles[0].seconds, 0.5f);
    EXPECT_EQ(gRumbles[0].level, 127);
    GamePad_RumbleAllPlayers(0.1f, 2.0f, 30); // the longer of the two
    EXPECT_FLOAT_EQ(gRumbles[1].seconds, 2.0f);

    gRumbles.clear();
    // A strength of 1.5 would give 382, so the level is capped at 255. The two null pads below
    // must add no request, hence the expected count of two.
    GamePad_RumbleStrength(&RyPadRecords[0], 1.5f);
    GamePad_RumbleFrames(&RyPadRecords[0], 6);
    GamePad_RumbleFrames(nullptr, 6);
    GamePad_RumbleSeconds(nullptr, 1.0f);
    ASSERT_EQ(gRumbles.size(), 2u);
    EXPECT_EQ(gRumbles[0].level, 255);
    EXPECT_FLOAT_EQ(gRumbles[1].seconds, 0.1f);
    player1_.typeBlock.control = player2_.typeBlock.control = nullptr;
    gPadRumble = saved;
    Game_FrameRate = savedRate;
}

} // namespace

namespace {

TEST_F(GamePadReadTest, ASteadySpinOfAPlayersStickGivesItsTurnsPerSecond)
{
    GamePadState& slot = gGamePads[0];
    player1_.typeBlock.control = &slot;
    slot.stickMagnitude = 1.0f;
    // The history holds last angle 1000 and previous angle 0, so an angle of 2000 now makes two
    // equal steps of 1000. The factor 1.5258789e-5 is 1/65536, which turns angle units into turns;
    // dividing by the frame time gives turns per second.
    gPadStickHistory[0] = {1000, 0, 1.0f, 1.0f};
    slot.stickAngle = 2000;
    EXPECT_FLOAT_EQ(GamePad_StickSpinRate(&player1_), 1000.0f * 1.5258789e-5f / Game_FrameTime);
    // The steps are now +1000 and then -1000. Opposite directions do not count as a spin.
    slot.stickAngle = 0; // turned back: no steady spin
    EXPECT_EQ(GamePad_StickSpinRate(&player1_), 0.0f);
    // Two steps of -9000, about 49 degrees each. That is too fast for the default limit but
    // allowed with stickMode 1, and the negative result tells the direction of the spin.
    gPadStickHistory[0] = {uint16_t(-9000), 0, 1.0f, 1.0f};
    slot.stickAngle = uint16_t(-18000);
    EXPECT_EQ(GamePad_StickSpinRate(&player1_), 0.0f); // past the narrow limit
    slot.stickMode = 1;
    EXPECT_LT(GamePadState_MeasureTurnRate(&player1_), 0.0f);
    // The stick must have been pushed in the older sample as well; an angle from a centred stick
    // gives no rate.
    gPadStickHistory[0].previousMagnitude = 0.0f;
    EXPECT_EQ(GamePad_StickSpinRate(&player1_), 0.0f);
    EXPECT_EQ(GamePad_StickSpinRate(&player2_), 0.0f); // no slot
    EXPECT_EQ(GamePad_StickSpinRate(nullptr), 0.0f);
    player1_.typeBlock.control = nullptr;
    gPadStickHistory[0] = PadStickHistory{};
}

} // namespace

#include "game/characters/CharacterServices.h"

namespace {

// Records rumble requests under fixed conditions: 60 frames a second and a pulse clock stuck at 0,
// so the time offset alone sets the phase. Both players hold slots with present pads, but only
// player 0 is player-controlled.
class GamePadRumbleTest : public GamePadReadTest {
protected:
    void SetUp() override
    {
        GamePadReadTest::SetUp();
        saved_ = gPadRumble;
        savedClock_ = gPadPulseClock;
        savedRate_ = Game_FrameRate;
        Game_FrameRate = 60.0f;
        gRumbles.clear();
        gPadRumble = [](RyPadRecord* pad, float seconds, int32_t level, int32_t, float strength) {
            gRumbles.push_back({pad, seconds, level, strength});
        };
        gPadPulseClock = [] { return 0.0f; };
        gGamePads[0].engineRecord = &RyPadRecords[0];
        player1_.typeBlock.control = &gGamePads[0];
        player2_.typeBlock.control = &gGamePads[1];
    }
    void TearDown() override
    {
        player1_.typeBlock.control = player2_.typeBlock.control = nullptr;
        gPadRumble = saved_;
        gPadPulseClock = savedClock_;
        Game_FrameRate = savedRate_;
        GamePadReadTest::TearDown();
    }
    PadRumbleEntry saved_ = nullptr;
    float (*savedClock_)() = nullptr;
    float savedRate_ = 0.0f;
};

TEST_F(GamePadRumbleTest, APulseSwellsOverTheFirstSecondAndIsQuietAfter)
{
    // With a period of 1.25 s an offset of 1.75 falls at 0.5 again, the top of the swell, where
    // 0.8 gives level 204. At 1.1 the one-second swell is over.
    const struct {
        float offset;
        int32_t level;
        float strength;
    } cases[] = {
        {0.0f, 0, 0.0f},     // sine at its peak: nothing
        {0.5f, 204, 0.8f},   // half way: the whole strength
        {1.1f, 0, 0.0f},     // the quiet quarter
        {1.25f + 0.5f, 204, 0.8f}, // the period wraps
    };
    for (const auto& c : cases) {
        gRumbles.clear();
        GamePad_RumblePulse(&player1_, 0.8f, c.offset);
        // One request is expected in the quiet part too, with level 0, so the motor is told to
        // stop and not left at its last level.
        ASSERT_EQ(gRumbles.size(), 1u) << c.offset;
        EXPECT_EQ(gRumbles[0].pad, &RyPadRecords[0]);
        EXPECT_EQ(gRumbles[0].seconds, 0.0f);
        EXPECT_EQ(gRumbles[0].level, c.level) << c.offset;
        EXPECT_NEAR(gRumbles[0].strength, c.strength, 1e-4f) << c.offset;
    }
    gRumbles.clear();
    GamePad_RumblePulse(&player2_, 0.8f, 0.5f); // computer-driven
    EXPECT_TRUE(gRumbles.empty());
    player2_.stateFlags = kCharPlayerControlled;
    GamePad_RumblePulse(nullptr, 2.0f, 0.5f); // every player pad, level capped
    ASSERT_EQ(gRumbles.size(), 2u);
    EXPECT_EQ(gRumbles[1].pad, &RyPadRecords[1]);
    EXPECT_EQ(gRumbles[1].level, 255);
}

TEST_F(GamePadRumbleTest, EachPresetSendsItsLevelThenItsTime)
{
    // Levels are again the strength times 255 cut down, so 0.1 gives 25 and 0.25 gives 63. Hit and
    // Medium last one frame and Heavy two, which is why the times depend on the frame rate set to
    // 60; Tap lasts a full second.
    const struct {
        void (*preset)(const CharacterInstance*);
        int32_t level;
        float strength;
        float seconds;
    } cases[] = {
        {Character_RumbleTap, 25, 0.1f, 1.0f},
        {Character_RumbleHit, 63, 0.25f, 1.0f / 60.0f},
        {Character_RumbleHeavy, 127, 0.5f, 2.0f / 60.0f},
        {Character_RumbleMedium, 127, 0.5f, 1.0f / 60.0f},
    };
    for (const auto& c : cases) {
        gRumbles.clear();
        c.preset(&player1_);
        // The strength request carries 0 seconds and the time request carries level 0, so a
        // recorder sees two calls for one preset and their order matters.
        ASSERT_EQ(gRumbles.size(), 2u);
        EXPECT_EQ(gRumbles[0].seconds, 0.0f);
        EXPECT_EQ(gRumbles[0].level, c.level);
        EXPECT_FLOAT_EQ(gRumbles[0].strength, c.strength);
        EXPECT_FLOAT_EQ(gRumbles[1].seconds, c.seconds);
        EXPECT_EQ(gRumbles[1].level, 0);
    }
    gRumbles.clear();
    // Three separate reasons for silence: a character nobody controls, a null character, and a
    // controlled one whose slot has no engine record.
    Character_RumbleHeavy(&player2_); // computer-driven
    Character_RumbleHeavy(nullptr);
    gGamePads[0].engineRecord = nullptr; // no pad
    Character_RumbleHeavy(&player1_);
    EXPECT_TRUE(gRumbles.empty());
}

TEST_F(GamePadsTest, CharactersTakeTheirPadSlotsFromThePadLayer)
{
    GamePadState* slot = GamePad_AllocSlot();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->flags & kPadSlotAllocated);
    EXPECT_NE(GamePad_AllocSlot(), slot);
}

} // namespace

namespace {

TEST_F(GamePadReadTest, ResettingFreesThePortSlotsAndGivesPortZeroItsPad)
{
    // A full read first, so that the slot is active and the reset has something to clear.
    EXPECT_EQ(GamePad_Read(0), 2);
    GamePadState* first = GamePad_AllocSlot();
    GamePadState* spare = &gGamePads[kGamePadSlots - 1];
    // Marked by hand because allocation hands out the lowest free slot and would not reach the
    // last one. A reset covers the framework ports only, so a character holding a later slot keeps
    // it.
    spare->flags |= kPadSlotAllocated; // a character's spare slot, past the ports
    GamePads_Reset();
    EXPECT_EQ(gGamePads[0].engineRecord, &RyPadRecords[0]);
    EXPECT_EQ(gGamePads[1].engineRecord, nullptr);
    EXPECT_EQ(gGamePads[0].active, 0);
    EXPECT_FALSE(first->flags & kPadSlotAllocated);
    EXPECT_TRUE(spare->flags & kPadSlotAllocated);
    EXPECT_EQ(GamePad_AllocSlot(), first);
}

} // namespace

namespace {

// A port fed by another device than its own number's (a keyboard, say).
class GamePadPortDeviceTest : public GamePadReadTest {
protected:
    void SetUp() override
    {
        GamePadReadTest::SetUp();
        // The base fixture restores only records 0 and 1, so the port table and the two device
        // records used here are kept separately.
        for (int p = 0; p < RY_PAD_PORT_COUNT; ++p)
            savedPorts_[p] = RyPadPorts[p];
        for (int d : {10, 11})
            savedDevices_[d - 10] = RyPadRecords[d];
    }
    void TearDown() override
    {
        for (int p = 0; p < RY_PAD_PORT_COUNT; ++p)
            RyPadPorts[p] = savedPorts_[p];
        for (int d : {10, 11})
            RyPadRecords[d] = savedDevices_[d - 10];
        GamePadReadTest::TearDown();
    }
    RyPadPort savedPorts_[RY_PAD_PORT_COUNT] = {};
    RyPadRecord savedDevices_[2] = {};
};

TEST_F(GamePadPortDeviceTest, APortsOwnRecordReadsTheDeviceThatFeedsThePort)
{
    GamePadsTest_PresentPad(RyPadRecords[10]);
    RyPadRecords[10].buttons = kPadUp;
    // The port's own record holds no buttons, so finding kPadUp in the slot proves that device 10
    // was read.
    RyPadRecords[0].buttons = 0;
    // The first field is the number of the device feeding the port, an index into RyPadRecords; -1
    // means none. The slot's engineRecord stays at record 0, which is what the later fallback
    // relies on.
    RyPadPorts[0] = {10, 1, 1};
    EXPECT_EQ(GamePad_EngineRecord(0), &RyPadRecords[10]);
    EXPECT_EQ(GamePad_Read(0), 2);
    EXPECT_EQ(gGamePads[0].words[1], kPadUp);
    // Without a device on the port the slot reads the record it was given.
    RyPadPorts[0] = {-1, 0, 0};
    EXPECT_EQ(GamePad_EngineRecord(0), &RyPadRecords[0]);
    EXPECT_EQ(GamePad_Read(0), 2);
    EXPECT_EQ(gGamePads[0].words[1], 0u);
}

TEST_F(GamePadPortDeviceTest, ARecordAJoinGaveTheSlotStaysItsOwn)
{
    GamePadsTest_PresentPad(RyPadRecords[11]);
    RyPadRecords[11].buttons = 0x40;
    // Record 11 is not the one numbered like the port, so the slot keeps it even though device 10
    // feeds port 1. Only a slot still holding its port's own record follows the port's device.
    gGamePads[1].engineRecord = &RyPadRecords[11];
    player2_.stateFlags = kCharPlayerControlled;
    RyPadPorts[1] = {10, 1, 1};
    EXPECT_EQ(GamePad_EngineRecord(1), &RyPadRecords[11]);
    EXPECT_EQ(GamePad_Read(1), 2);
    EXPECT_EQ(gGamePads[1].words[1], 0x40u);
    // Outside the slots there is no record.
    EXPECT_EQ(GamePad_EngineRecord(-1), nullptr);
    // Valid indices run from 0 to 63, so -1 and 64 are the nearest ones outside.
    EXPECT_EQ(GamePad_EngineRecord(kGamePadSlots), nullptr);
}

} // namespace

namespace {

// The control code steers by the slot's engine pad: the left stick of the
// record read, present only while a pad is.
TEST_F(GamePadPortDeviceTest, TheSlotsEnginePadIsTheLeftStickOfTheRecordRead)
{
    GamePadsTest_PresentPad(RyPadRecords[11]);
    RyPadRecords[11].sticks[0] = 128;
    RyPadRecords[11].sticks[1] = 0; // pushed fully up
    // The right stick is pushed as well, so a mix-up of the two sticks would show in the values
    // below.
    RyPadRecords[11].sticks[2] = 255;
    RyPadPorts[0] = {11, 1, 1};
    ASSERT_EQ(GamePad_Read(0), 2);
    ASSERT_NE(gGamePads[0].enginePad, nullptr);
    EXPECT_EQ(gGamePads[0].enginePad->stickX, 128);
    EXPECT_EQ(gGamePads[0].enginePad->stickY, 0);
    // Released, the next read gives the centred stick.
    RyPadRecords[11].sticks[1] = 128;
    ASSERT_EQ(GamePad_Read(0), 2);
    ASSERT_NE(gGamePads[0].enginePad, nullptr);
    EXPECT_EQ(gGamePads[0].enginePad->stickY, 128);
    // A pad that is no longer present leaves no stick to steer by.
    RyPadRecords[11].flags &= ~RY_PAD_FLAG_ACTIVE;
    // Pushed again on purpose: with the active flag gone the stick bytes must not be used, and the
    // pointer has to become null rather than keep the last stick.
    RyPadRecords[11].sticks[1] = 0;
    GamePad_Read(0);
    EXPECT_EQ(gGamePads[0].enginePad, nullptr);
}

} // namespace
