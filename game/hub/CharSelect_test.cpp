/*
 * Steps the character selection by hand through picking, the line-up, the start and the close, and
 * checks the state, sounds and globals it leaves. The tests write gCharSelect directly, then feed
 * it button presses through CharSelect_PlayerInput and time through CharSelect_Step. A press takes
 * a player from choosing to picked to ready, and the next step acts on everyone's readiness. The
 * fixture puts its own camera, area and level behind the globals and restores them after each
 * test. The last tests check highlights, shuffling and icon sizes.
 */
#include "game/hub/CharSelect.h"

#include "game/app/EngineSteps.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameRandom.h"
#include "game/camera/GameCamera.h"
#include "game/characters/Players.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/MenuPages.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/sound/GameSoundsScope_test.h"
#include "gameapi/framework/MenuStack.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The selection on the game's real state: the collection holding type 5 (13
// is not in it), the game camera the refusal jolts, the menu stack with the
// selection pushed, the area (a line-up area unless a test says otherwise),
// the hub's selected level, and the sounds on the real sound thing.
class CharSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sounds_.ok());
        gCharSelect = CharSelectState{};
        gCharSelect.state = kSelectChoosing;
        gCharSelect.players[0].present = true;
        gCharSelect.players[0].character = 5;
        gCharSelect.area = 0;
        // Each call remembers a global for Restore, and a second argument also gives it a new
        // value at once. Later adds an action to run at that time.
        keep_(PlayerSlots);
        for (CharacterInstance*& slot : PlayerSlots)
            slot = nullptr;
        keep_(gGameCamDefault, &camera_);
        keep_(gAreas, &area_);
        keep_(gAreaCount, 1);
        area_.flags = 0x40; // the picks start the level after a line-up
        levels_[0].index = 0;
        keep_(gLevels, levels_);
        keep_(gLevelCount, 1);
        keep_(gHub);
        gHub.selectedLevel = 0;
        keep_(gLevelChangePending, uint8_t(0));
        keep_(gCurrentLevelIndex, -1);
        // Asking for a level marks the game as loading, so the mark has to be cleared when the
        // test is over.
        keep_.Later([] { Game_SetLoading(0); });
        keep_(gPlayState, PlayState{});
        keep_(gMenuSystem);
        GameMenus_Register();
        StateRecordTable_Reset();
        keep_.Later([] { StateRecordTable_Reset(); });
        // The seed is read now and put back later, so a test that sets its own leaves the random
        // sequence as it was.
        const uint32_t seed = Game_GetRandomSeed();
        keep_.Later([seed] { Game_SetRandomSeed(seed); });
    }
    void TearDown() override
    {
        // The globals point at the camera, area and levels inside this fixture, so they have to be
        // restored before it is destroyed.
        keep_.Restore();
        gCharSelect = CharSelectState{};
    }
    std::vector<int32_t> Sounds() const { return sounds_.Playing(); }

    chartypes::test::CollectedTypes collected_{5};
    game::test::GameSounds sounds_{kSoundAccept, kSoundBack, kSoundRefused};
    ry::test::KeptGlobals keep_;
    GameCamera camera_{};
    AreaRecord area_;
    LevelRecord levels_[1];
};

TEST_F(CharSelectTest, TheFirstBackUnpicksAndOnlyAChoosingPlayerLeaves)
{
    // The two flags are accept and back, in that order.
    CharSelect_PlayerInput(0, true, false);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickPicked);
    CharSelect_PlayerInput(0, false, true); // still locked
    EXPECT_EQ(gCharSelect.players[0].pick, kPickPicked);
    // A pick locks the player's input for a time, and 0.75 s is enough to end it. The step after
    // the unpick waits in the same way.
    CharSelect_Step(0.75f);
    CharSelect_PlayerInput(0, false, true);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickChoosing);
    EXPECT_EQ(gCharSelect.state, kSelectChoosing);
    CharSelect_Step(0.75f);
    CharSelect_PlayerInput(0, false, true);
    EXPECT_EQ(gCharSelect.state, kSelectClosing);
    // One accept and two backs are heard. The back pressed during the lock made no sound and
    // changed nothing.
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{69, 70, 70}));
}

TEST_F(CharSelectTest, AnUnavailableCharacterIsRefusedWithASoundAndAJolt)
{
    // Type 13 is not in the collection, so accept is refused and the player stays at choosing.
    gCharSelect.players[0].character = 13;
    CharSelect_PlayerInput(0, true, false);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickChoosing);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{71}));
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.05f) << "the game camera jolts";
}

TEST_F(CharSelectTest, OnePresentPlayersReadinessCompletesTheSelection)
{
    CharSelect_PlayerInput(0, true, false);
    CharSelect_Step(0.75f);
    // The second accept turns the pick into readiness, and the step of no length below is enough
    // to act on it.
    CharSelect_PlayerInput(0, true, false);
    CharSelect_Step(0.0f);
    EXPECT_EQ(gCharSelect.state, kSelectLineUp);
    // With a second player still choosing, a ready player may step back.
    gCharSelect.state = kSelectChoosing;
    gCharSelect.players[1].present = true;
    // Back works here although no time has passed since the player became ready. It goes one stage
    // back, to picked, and not straight to choosing.
    CharSelect_PlayerInput(0, false, true);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickPicked);
    CharSelect_Step(0.0f);
    EXPECT_EQ(gCharSelect.state, kSelectChoosing);
}

TEST_F(CharSelectTest, APartyAreasLineUpStartsTheLevelWhileAnOrdinaryAreaClosesAtOnce)
{
    // What the selection did, as it shows: the selected level asked for, free
    // play started, the menus reset.
    std::vector<std::string> calls;
    bool open = false;
    // Each effect is cleared as soon as it is noted, so it is counted once. Effects seen in the
    // same frame are noted as start, free play, reset.
    const auto observe = [&] {
        if (gLevelChangePending) {
            EXPECT_EQ(gCurrentLevelIndex, 0) << "the selected level";
            gLevelChangePending = 0;
            calls.push_back("start");
        }
        if (gPlayState.startMode == 1 && gPlayState.freePlay && gPlayState.freePlay2) {
            gPlayState = PlayState{};
            calls.push_back("free play");
        }
        if (open && Menu_Depth() == 0) {
            open = false;
            calls.push_back("reset");
        }
    };
    const auto ready = [&] {
        Menu_ResetStack();
        ASSERT_EQ(Menu_Push(uint32_t(kMenuCharacterSelection), -1), 1);
        open = true;
        // The state is written after the push, so it replaces whatever opening the page did to the
        // selection.
        gCharSelect = CharSelectState{};
        gCharSelect.area = 0;
        gCharSelect.state = kSelectChoosing;
        gCharSelect.players[0].present = true;
        gCharSelect.players[0].pick = kPickReady;
        CharSelect_Step(0.0f);
    };
    struct Case {
        bool ordinary;
        std::vector<std::string> calls;
    };
    // An ordinary area never asks for the level; it only resets the menus.
    const Case cases[] = {
        {false, {"start", "free play", "reset"}},
        {true, {"reset"}},
    };
    for (const Case& c : cases) {
        area_.flags = c.ordinary ? 0u : 0x40u;
        calls.clear();
        ready();
        ASSERT_EQ(gCharSelect.state, kSelectLineUp);
        EXPECT_FLOAT_EQ(gCharSelect.delay, c.ordinary ? 0.6f : 1.0f);
        // Ten seconds of frames take the selection through every state it runs.
        for (int frame = 0; frame < 600 && calls.size() < c.calls.size(); ++frame) {
            CharSelect_Step(1.0f / 60.0f);
            observe();
        }
        EXPECT_EQ(calls, c.calls) << c.ordinary;
        EXPECT_EQ(gCharSelect.state, kSelectClosing);
    }
    // The party's line-up is 1.0 s and its start 1.5 s; the close that follows
    // has already waited its time.
    area_.flags = 0x40;
    calls.clear();
    ready();
    // The steps fall just short of each limit and then just past it: 0.99 and 1.01 around 1.0,
    // then 1.49 and 1.51 around 1.5.
    CharSelect_Step(0.99f);
    EXPECT_EQ(gCharSelect.state, kSelectLineUp);
    CharSelect_Step(0.02f);
    EXPECT_EQ(gCharSelect.state, kSelectStarting);
    CharSelect_Step(1.49f);
    observe();
    EXPECT_TRUE(calls.empty());
    CharSelect_Step(0.02f);
    observe();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "free play"}));
    // A step of no length must be enough to reset the menus.
    CharSelect_Step(0.0f);
    observe();
    EXPECT_EQ(calls.back(), "reset");
}

TEST_F(CharSelectTest, HighlightsRiseAtTwoPerSecondWhileChoosingAndAreZeroOtherwise)
{
    CharSelect_Step(0.25f);
    EXPECT_FLOAT_EQ(gCharSelect.players[0].highlight, 0.5f);
    // The second player is absent, yet the highlight rises all the same.
    EXPECT_FLOAT_EQ(gCharSelect.players[1].highlight, 0.5f);
    CharSelect_Step(0.5f);
    // In total 0.75 s at two per second would give 1.5, so the value is held at 1.0.
    EXPECT_FLOAT_EQ(gCharSelect.players[0].highlight, 1.0f);
    gCharSelect.state = kSelectClosing;
    CharSelect_Step(0.1f);
    EXPECT_FLOAT_EQ(gCharSelect.players[0].highlight, 0.0f);
}

TEST_F(CharSelectTest, ThreeOrFewerCandidatesAreNotShuffledAndTheFirstTwoNeverMove)
{
    Game_SetRandomSeed(12345); // the game's random generator shuffles
    int16_t three[] = {1, 2, 3};
    CharSelect_Shuffle(three, 3);
    EXPECT_EQ(std::vector<int16_t>(three, three + 3), (std::vector<int16_t>{1, 2, 3}));
    int16_t many[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CharSelect_Shuffle(many, 8);
    EXPECT_EQ(many[0], 1);
    EXPECT_EQ(many[1], 2);
    // Only the contents of the rest are checked, by sorting them: the shuffle may put them in any
    // order but must not lose or repeat one.
    std::vector<int16_t> rest(many + 2, many + 8);
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<int16_t>{3, 4, 5, 6, 7, 8}));
}

TEST_F(CharSelectTest, LineUpIconsShrinkFromTheNinthAndNeverBelowATenth)
{
    // Up to eight icons keep 0.35, and each further one takes off 0.02. Twenty icons give 0.35 -
    // 12 * 0.02 = 0.11; forty would fall below zero and get 0.1.
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(8), 0.35f);
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(9), 0.33f);
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(20), 0.11f);
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(40), 0.1f);
}

} // namespace
