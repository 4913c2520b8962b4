/*
 * Checks the timer step against conditions built by hand, the frame phases, and the path that
 * reads the conditions from the game's globals. The fixture's tests start from reset timers, and
 * most call GameTimers_Step directly with Playing() conditions changed a field or two at a time.
 * The last test goes through GameTimers_Update, so it sets up framework, player slot, level and
 * frame time itself and restores the globals afterwards.
 */
#include "game/hud/GameTimers.h"

#include "game/basics/GameMaths.h"
#include "game/hud/WorldText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct GameTimersTest : ::testing::Test {
    void SetUp() override { GameTimers_Reset(); }
    // The frame phases are put back here as well because GameTimers_Reset leaves them alone.
    void TearDown() override
    {
        GameTimers_Reset();
        gFramePhases = FramePhases{};
        gFramePhasesEnabled = 0;
    }
    // Conditions under which the player timers, the free timer and the level clock all run: the
    // remaining fields keep their defaults, so nothing is paused and nothing is selected. Tests
    // change single fields from here.
    static GameTimerConditions Playing()
    {
        GameTimerConditions c;
        c.levelFlags = kLevelFlagPlayerTimers | kLevelFlagLevelClock;
        c.playerPresent = 1;
        return c;
    }
};

TEST_F(GameTimersTest, AdvanceCarriesWholeSecondsAndCountsOneFrame)
{
    GameTimer t;
    GameTimer_Set(&t, 0.2f);
    // 0.2 + 2.5 = 2.7: two whole seconds are carried and 0.7 stays, while the frame count rises by
    // one whatever the length of the step.
    GameTimer_Advance(&t, 2.5f);
    EXPECT_NEAR(t.fraction, 0.7f, 1e-5f);
    EXPECT_EQ(t.seconds, 2);
    EXPECT_EQ(t.frames, 1);
    EXPECT_FLOAT_EQ(t.previousTime, 0.2f);
}

TEST_F(GameTimersTest, LevelClockStopsAtTenHours)
{
    const GameTimerConditions c = Playing();
    GameTimer_Set(&gGameTimers.levelClock, 35999.5f);
    // 35999.5 + 1 passes the cap of 36000 seconds, so the step sets the clock back to it.
    // GameTimer_Set also moves the previous time, which is why both fields equal the cap.
    GameTimers_Step(&c, 1.0f, nullptr);
    EXPECT_EQ(gGameTimers.levelClock.time, kLevelClockCap);
    EXPECT_EQ(gGameTimers.levelClock.previousTime, kLevelClockCap);
    GameTimers_Step(&c, 1.0f, nullptr);
    EXPECT_EQ(gGameTimers.levelClock.time, kLevelClockCap);
    // Without the level's clock flag it does not move at all.
    GameTimerConditions off = c;
    off.levelFlags = kLevelFlagPlayerTimers;
    GameTimer_Set(&gGameTimers.levelClock, 1.0f);
    GameTimers_Step(&off, 1.0f, nullptr);
    EXPECT_EQ(gGameTimers.levelClock.time, 1.0f);
}

TEST_F(GameTimersTest, WhilePausedOnlyThePauseAndHudTimersMove)
{
    GameTimerConditions c = Playing();
    c.paused = 1;
    // A world text in a pool of its own ages only when the world texts update.
    WorldTextEntry* const savedPool = gWorldTextPool;
    const float savedFrame = Game_FrameTime;
    std::vector<uint8_t> buffer(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    WorldTextRequest text;
    text.text = "T";
    text.duration = 5.0f;
    WorldTextEntry* const entry = WorldText_Add(&text);
    ASSERT_NE(entry, nullptr);
    // WorldText_Update takes no time argument; the text ages by this global, which therefore has
    // to match the dt passed to the step.
    Game_FrameTime = 0.25f;
    float acc = 0.0f;
    GameTimers_Step(&c, 0.25f, &acc);
    EXPECT_EQ(gGameTimers.pause.time, 0.25f);
    EXPECT_EQ(gGameTimers.hud.time, 0.25f);
    EXPECT_EQ(gGameTimers.play.time, 0.0f);
    EXPECT_EQ(gGameTimers.player[0].time, 0.0f);
    EXPECT_EQ(gGameTimers.levelClock.time, 0.0f);
    EXPECT_EQ(acc, 0.0f);
    EXPECT_EQ(entry->age, 0.0f) << "the world texts wait while paused";
    EXPECT_GE(gGameHud.showTimer, 0.5f);
    // Unpaused, everything the conditions allow moves and the world text runs.
    c.paused = 0;
    GameTimers_Step(&c, 0.25f, &acc);
    EXPECT_EQ(gGameTimers.play.time, 0.25f);
    EXPECT_EQ(gGameTimers.player[4].time, 0.25f);
    EXPECT_EQ(gGameTimers.free.time, 0.25f);
    EXPECT_EQ(gGameTimers.pause.time, 0.25f);
    EXPECT_EQ(acc, 0.25f);
    EXPECT_EQ(entry->age, 0.25f) << "the world texts ran once";
    gWorldTextPool = savedPool;
    gWorldTextCursor = 0;
    Game_FrameTime = savedFrame;
}

TEST_F(GameTimersTest, PlayerConditionsGateThePlayerTimers)
{
    // Each case breaks one condition of a state in which the player timers run, so a failure names
    // the gate concerned. The play timer moves in all of them, even under the cut-scene lock.
    struct Case {
        const char* name;
        void (*change)(GameTimerConditions*);
    } cases[] = {
        {"cut-scene lock", [](GameTimerConditions* c) { c->cutsceneLock = 1; }},
        {"no level flag", [](GameTimerConditions* c) { c->levelFlags = 0; }},
        {"still screen", [](GameTimerConditions* c) { c->stillScreen = 1; }},
        {"no player", [](GameTimerConditions* c) { c->playerPresent = 0; }},
    };
    for (const Case& k : cases) {
        GameTimers_Reset();
        GameTimerConditions c = Playing();
        k.change(&c);
        GameTimers_Step(&c, 0.5f, nullptr);
        EXPECT_EQ(gGameTimers.play.time, 0.5f) << k.name;
        EXPECT_EQ(gGameTimers.player[0].time, 0.0f) << k.name;
        EXPECT_EQ(gGameTimers.free.time, 0.0f) << k.name;
    }
    // The fifth player timer also waits for the system menu; the free timer for no selection.
    GameTimers_Reset();
    GameTimerConditions c = Playing();
    // 15 is the first menu state past the limit of 14; player timers one to four do not look at
    // it.
    c.systemMenuState = 15;
    c.currentSelection = 3;
    GameTimers_Step(&c, 0.5f, nullptr);
    EXPECT_EQ(gGameTimers.player[3].time, 0.5f);
    EXPECT_EQ(gGameTimers.player[4].time, 0.0f);
    EXPECT_EQ(gGameTimers.free.time, 0.0f);
    // The area challenge clock needs its area flag and the challenge state 1.
    c.hasArea = 1;
    c.areaFlags = kAreaFlagChallengeClock;
    c.challengeState = 1;
    GameTimers_Step(&c, 0.5f, nullptr);
    EXPECT_EQ(gGameTimers.areaChallenge.time, 0.5f);
}

TEST_F(GameTimersTest, BlinkFollowsTheHudTimerFraction)
{
    const struct {
        float fraction;
        int blink;
    } cases[] = {{0.0f, 1}, {0.05f, 1}, {0.099f, 1}, {0.1f, 0}, {0.2f, 1}, {0.29f, 1}, {0.35f, 0}};
    const GameTimerConditions c = Playing();
    for (const auto& k : cases) {
        GameTimer_Set(&gGameTimers.hud, 0.0f);
        gGameTimers.hud.fraction = k.fraction;
        // A step of 0 leaves the fraction as set, so the blink is judged on exactly that value:
        // 0.29 is 0.09 into the second 0.2 s period and is lit, 0.35 is 0.15 into it and is dark.
        GameTimers_Step(&c, 0.0f, nullptr);
        EXPECT_EQ(gGameHud.blink, k.blink) << k.fraction;
    }
}

TEST_F(GameTimersTest, HudSlideTakesHalfASecondAndStaysOutUnderTheSystemMenu)
{
    GameTimerConditions c = Playing();
    gGameHud.showTimer = 10.0f;
    GameTimers_Step(&c, 0.25f, nullptr);
    EXPECT_FLOAT_EQ(gGameHud.slide, 0.5f);
    EXPECT_EQ(gGameHud.stateWord & 1u, 0u);
    GameTimers_Step(&c, 0.25f, nullptr);
    EXPECT_EQ(gGameHud.slide, 1.0f);
    EXPECT_EQ(gGameHud.stateWord & 1u, 1u);
    c.systemMenuActive = 1;
    // The show timer is still far above 0, so it is the menu alone that sends the panel out.
    GameTimers_Step(&c, 0.5f, nullptr);
    EXPECT_EQ(gGameHud.slide, 0.0f);
    GameTimers_Step(&c, 0.5f, nullptr);
    EXPECT_EQ(gGameHud.slide, 0.0f);
    // In the HUD-free area the slide goes out and the show timer is dropped.
    c.systemMenuActive = 0;
    c.hasArea = 1;
    c.areaId = 7;
    gGameHud.hudFreeArea = 7;
    // The slide is already 0 from the menu, so this one step can drop the show timer at once.
    gGameHud.showTimer = 10.0f;
    GameTimers_Step(&c, 0.1f, nullptr);
    EXPECT_EQ(gGameHud.slide, 0.0f);
    EXPECT_EQ(gGameHud.showTimer, 0.0f);
}

TEST_F(GameTimersTest, FramePhasesStartOneFrameLateAndCycle)
{
    gFramePhasesEnabled = 1;
    FramePhases_Reset();
    FramePhases_Update();
    EXPECT_EQ(gFramePhases.started, 255);
    FramePhases_Update();
    const FramePhases& p = gFramePhases;
    EXPECT_EQ(p.started, 1);
    EXPECT_EQ(p.phase2, 0);
    EXPECT_EQ(p.phase3, 0);
    EXPECT_EQ(p.phase4a, 0);
    EXPECT_EQ(p.phase4b, 0);
    FramePhases_Update();
    FramePhases_Update();
    FramePhases_Update();
    // Three updates after the all-zero one: 3 mod 2 is 1, 3 mod 3 is 0 and 3 mod 4 is 3.
    EXPECT_EQ(p.phase2, 1);
    EXPECT_EQ(p.phase3, 0);
    EXPECT_EQ(p.phase4a, 3);
    // Switched off, the phases reset.
    gFramePhasesEnabled = 0;
    FramePhases_Update();
    EXPECT_EQ(p.delay, 0);
    EXPECT_EQ(p.phase2, 255);
}

} // namespace

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameMaths.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/GameFramework.h"

namespace {

// The world update's call reads the frame's state itself: in a level with
// player timers and a player in a slot the player timers and the level clock
// run; the framework's pause stops them and runs the pause timer instead.
TEST(GameTimersUpdate, TheFramesPauseTheLevelsFlagsAndThePlayersDecideWhatRuns)
{
    GameTimers_Reset();
    // These globals outlive the test, and the player slot will point at a local, so each is saved
    // here and put back at the end.
    const float savedTime = Game_FrameTime;
    GameFramework* const savedFramework = gGameFramework;
    const int32_t savedPaused = gKuboGameFramework.frame.paused;
    CharacterInstance* const savedSlot = PlayerSlots[0];
    Game_FrameTime = 0.25f;
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.paused = 0;
    LevelRecord level;
    level.flags = kLevelFlagPlayerTimers | kLevelFlagLevelClock;
    WorldInfo world;
    world.level = &level;

    // The player check below needs both player slots empty on entry, since a character in either
    // one starts the player timers.
    GameTimers_Update(&world, nullptr);
    EXPECT_EQ(gGameTimers.play.frames, 1);
    EXPECT_EQ(gGameTimers.player[0].frames, 0) << "no player in a slot";
    CharacterInstance hero;
    PlayerSlots[0] = &hero;
    GameTimers_Update(&world, nullptr);
    EXPECT_EQ(gGameTimers.player[0].frames, 1);
    EXPECT_EQ(gGameTimers.levelClock.frames, 1);
    EXPECT_FLOAT_EQ(gGameTimers.levelClock.time, 0.25f);
    gKuboGameFramework.frame.paused = 1;
    GameTimers_Update(&world, nullptr);
    EXPECT_EQ(gGameTimers.play.frames, 2) << "paused";
    EXPECT_EQ(gGameTimers.player[0].frames, 1);
    EXPECT_EQ(gGameTimers.pause.frames, 1);
    EXPECT_EQ(gGameTimers.hud.frames, 3);
    EXPECT_GE(gGameHud.showTimer, 0.5f) << "the HUD shows while paused";
    // A level without the player-timer flag runs only the play timers.
    gKuboGameFramework.frame.paused = 0;
    level.flags = 0;
    GameTimers_Update(&world, nullptr);
    EXPECT_EQ(gGameTimers.play.frames, 3);
    EXPECT_EQ(gGameTimers.player[0].frames, 1);

    PlayerSlots[0] = savedSlot;
    gKuboGameFramework.frame.paused = savedPaused;
    gGameFramework = savedFramework;
    Game_FrameTime = savedTime;
    GameTimers_Reset();
}

} // namespace
