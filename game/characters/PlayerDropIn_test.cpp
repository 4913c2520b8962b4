/*
 * Tests the drop-in and drop-out of players on characters built by hand, with the pad devices
 * replaced by a request the test sets. A test fills player slots, sets the join state and flags it
 * needs, calls one step of the hand-over and reads the result from the character, its input
 * record, the queue, the camera and the status display. These results live in globals that the
 * game code shares, so the fixture puts known values in place before a test and restores the saved
 * ones after it. Some tests call the update directly, others the join, leave, scale or placement
 * beneath it.
 */
#include "game/characters/PlayerDropIn.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/PlayersLevel.h"
#include "game/camera/GameCamera.h"
#include "game/hud/StatusDisplay.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/controls/PadSlotRecord.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AIScriptStatesTestSupport_test.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rypad.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using chartest::CharacterLevelTest;

namespace {

// Owns the pads, cameras and split screen that the globals point at during a test. A global is
// handed to Keep before it is overwritten, since a value saved afterwards would be the test's own.
class PlayerDropInTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gPlayerJoin);
        Keep(gPlayerJoinServices);
        Keep(gPlayerCount);
        gPlayerJoin = PlayerJoinState{};
        // No menu and no fade: the quiet play in which an idle player drops out.
        Keep(gMenuSystem.stack.current);
        // An index of -1 stands for no open menu. A menu left open by another test would change
        // whether an idle player drops out.
        gMenuSystem.stack.current = -1;
        ScreenFade_ClearCurrent();
        // The action numbers are fixed here so that tests can compare against plain 34, 35 and 42.
        gFixedActions.dropIn = 34;
        gFixedActions.dropOut = 35;
        gFixedActions.doomed = 42;
        gFixedActions.bigJump = 60;
        // An eighth of a second is exact in binary, so four frames add up to exactly 0.5, the
        // length of a join action, with no rounding to allow for.
        Game_FrameTime = 0.125f;
        // The pad devices stand in for a request; every other neighbour is the game's own.
        gPlayerJoinServices.joinRequest = [](int32_t* port, RyPadRecord** pad) {
            // With no request set, the service answers 0 and leaves both outputs untouched, like a
            // frame in which nobody pressed the join button.
            if (!gRequest)
                return 0;
            *port = gRequestPort;
            *pad = gRequest;
            return 1;
        };
        // Each player's camera follows its character, so a hand-over can blend it.
        Keep(gGameCamMain);
        for (GameCamera& cam : cameras) {
            cam = GameCamera{};
            cam.mode = cam.previousMode = kCamModeSocks;
        }
        // The global now points into the fixture, so it has to be put back before the fixture is
        // destroyed.
        gGameCamMain = cameras;
        // The view the engine draws from: every spot is seen until a test moves its near plane past it.
        Keep(ryFrameState.currentCamera);
        ryFrameState.currentCamera = RYCAMERA{};
        ryFrameState.currentCamera.farDist = 1000.0f;
        Keep(gStatusDisplay);
        gRequest = nullptr;
        gRequestPort = 1;
        // The ports and records are whole arrays, so they are copied by hand here and copied back
        // in TearDown.
        std::memcpy(savedPorts, RyPadPorts, sizeof savedPorts);
        std::memcpy(savedRecords, RyPadRecords, sizeof savedRecords);
    }
    void TearDown() override
    {
        // Joins and leaves assign the engine's ports.
        std::memcpy(RyPadPorts, savedPorts, sizeof savedPorts);
        // The engine's tables go back before the base class tears down the rest of the level.
        std::memcpy(RyPadRecords, savedRecords, sizeof savedRecords);
        CharacterLevelTest::TearDown();
    }
    RyPadPort savedPorts[RY_PAD_PORT_COUNT];
    RyPadRecord savedRecords[RY_PAD_RECORDS];

    // Puts a character in the given slot with its own input record. The slot indexes the eight
    // pads of the fixture, so it must be 0 to 7. A character that is not controlled is still in
    // use and active, which makes it free for a joiner.
    CharacterInstance* Player(int32_t slot, float x, bool controlled)
    {
        CharacterInstance* c = Take();
        c->index = static_cast<uint8_t>(slot);
        c->playerIndex = static_cast<int8_t>(slot);
        c->stateFlags |= kCharInUse | kCharActive | (controlled ? kCharPlayerControlled : 0);
        // The safe position equals the position, so a placement beside this character has a known
        // spot to start from.
        c->position[0] = c->safePosition[0] = x;
        // An id of -1 means no action is running; a join action would otherwise be read from
        // whatever the block held.
        c->typeBlock.action.id = -1;
        c->typeBlock.control = &pads[slot];
        PlayerSlots[slot] = c;
        return c;
    }

    // The engine's view sees nothing nearer than its near plane.
    static void CullEverything() { ryFrameState.currentCamera.nearDist = 1.0e6f; }
    // Holds just after a blend was started with this length: the timer must still be 0, so a blend
    // already under way does not count.
    static bool Blending(int32_t player, float seconds)
    {
        const GameCamera* cam = GameCam_Get(player);
        return cam->blendStarted && cam->blendDuration == seconds && cam->blendTimer == 0.0f;
    }
    // A two-player split screen, the framework's until the test ends.
    VirtualSplitScreen* SplitForTwo()
    {
        // The split has two views and one player added for each, so both players begin with a view
        // that a leave can take away.
        VirtualSplitScreen_Init(&split);
        split.viewCount = 2;
        for (int32_t i = 0; i < 2; ++i)
            VirtualSplitScreen_AddPlayer(&split, i, static_cast<uint8_t>(i), 0);
        VirtualSplitScreen* saved = Framework_GetSplitScreen();
        // The previous pointer is captured by value, because the local variable is gone when the
        // restore runs.
        Keep.Later([saved] { Framework_SetSplitScreen(saved); });
        Framework_SetSplitScreen(&split);
        return &split;
    }
    // Goes from player to split slot to view; a negative view means that none is bound.
    int8_t ViewOf(int32_t player) const { return split.slots[VirtualSplitScreen_GetPlayerSlot(&split, player)].view; }

    // The request is static because the service is a plain function pointer: its lambda can
    // capture nothing and so cannot reach a fixture object.
    static inline RyPadRecord* gRequest = nullptr;
    static inline int32_t gRequestPort = 1;
    GamePadState pads[8];
    GameCamera cameras[kGameCamMainCount];
    VirtualSplitScreen split;
};

TEST_F(PlayerDropInTest, TheQueueHoldsFourDistinctPadsOldestFirst)
{
    // Fills the queue to kJoinQueueSize; the next, different pad is then refused because of the
    // size and not as a duplicate.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Player_QueueJoin(&RyPadRecords[i]), 1) << i;
    EXPECT_EQ(Player_QueueJoin(&RyPadRecords[4]), 0) << "a fifth pad is not queued";
    EXPECT_EQ(gPlayerJoin.count, 4);
    Player_ClearJoinQueue();
    EXPECT_EQ(gPlayerJoin.count, 0);
    EXPECT_EQ(Player_QueueJoin(&RyPadRecords[2]), 1);
    EXPECT_EQ(Player_QueueJoin(&RyPadRecords[2]), 0) << "a queued pad is not queued twice";
    EXPECT_EQ(gPlayerJoin.count, 1);
    EXPECT_EQ(gPlayerJoin.queue[0], &RyPadRecords[2]);
    // The entry after the last queued pad is null, which shows that the clear emptied the pointers
    // and not just the count.
    EXPECT_EQ(gPlayerJoin.queue[1], nullptr);
}

TEST_F(PlayerDropInTest, ALevelStartsWithAnEmptyQueue)
{
    Keep(gCharacterLevel.playerLevel);
    gCharacterLevel.playerLevel = 0;
    Player_QueueJoin(&RyPadRecords[1]);
    // A nonzero mark in a field other than the queue shows that the level start resets these words
    // as well.
    gPlayerJoin.words[0] = 7;
    Players_CreateForLevel();
    EXPECT_EQ(gPlayerJoin.count, 0);
    EXPECT_EQ(gPlayerJoin.queue[0], nullptr);
    EXPECT_EQ(gPlayerJoin.words[0], 0);
}

TEST_F(PlayerDropInTest, RequestsFromTheSamePadQueueOnceAcrossFrames)
{
    gPlayerJoin.recordWishOnly = 1; // keep the queue: the wish is only recorded
    gRequest = &RyPadRecords[3];
    Player_UpdateDropIn();
    Player_UpdateDropIn();
    EXPECT_EQ(gPlayerJoin.count, 1);
    // Record 5 is not in the queue yet, so a count of 2 would mean the locked pad got in; the
    // duplicate check cannot hide it.
    gPlayerJoin.lockedPad = &RyPadRecords[5];
    gRequest = &RyPadRecords[5];
    Player_UpdateDropIn();
    EXPECT_EQ(gPlayerJoin.count, 1) << "the game's locked pad never joins";
}

TEST_F(PlayerDropInTest, TheDrawScaleRisesAsASineAndFallsAsACosine)
{
    CharacterInstance* c = Player(0, 0.0f, true);
    CharActionBlock& a = c->typeBlock.action;
    EXPECT_EQ(Player_JoinScale(c), 1.0f) << "no join action";
    // The value field holds the action's length and the timer the time run so far. Halfway, 0.25
    // of 0.5, both curves give the sine of 45 degrees, 0.7071.
    a.value = 0.5f;
    const struct {
        int16_t action;
        float timer;
        float scale;
    } cases[] = {{34, 0.0f, 0.0f}, {34, 0.25f, 0.7071f}, {34, 0.5f, 1.0f},
                 {35, 0.0f, 1.0f}, {35, 0.25f, 0.7071f}, {35, 0.5f, 0.0f}};
    for (const auto& k : cases) {
        a.id = k.action;
        a.timer = k.timer;
        EXPECT_NEAR(Player_JoinScale(c), k.scale, 2e-3) << k.action << " at " << k.timer;
    }
}

TEST_F(PlayerDropInTest, AVanishEndsAtTheOtherPlayersPosition)
{
    CharacterInstance* one = Player(0, 1.0f, true);
    CharacterInstance* two = Player(1, 2.0f, true);
    CharacterInstance* three = Player(2, 3.0f, false);
    for (CharacterInstance* c : {one, two, three}) {
        c->typeBlock.action.id = 35;
        c->typeBlock.action.value = 0.5f;
        // One frame takes the timer from 0.45 to 0.575, past the length of 0.5, so a single update
        // ends the vanish.
        c->typeBlock.action.timer = 0.45f;
        c->onGround = 1;
    }
    Player_UpdateJoinAction(one);
    EXPECT_EQ(one->position[0], 2.0f) << "player 1's own character goes to player 2";
    // Player 1's character is put back at 1, so that the next two, starting at 2 and 3, have a
    // target that differs from their own positions.
    one->position[0] = 1.0f;
    Player_UpdateJoinAction(two);
    Player_UpdateJoinAction(three);
    EXPECT_EQ(two->position[0], 1.0f);
    EXPECT_EQ(three->position[0], 1.0f);
    for (CharacterInstance* c : {one, two, three}) {
        EXPECT_EQ(c->typeBlock.action.id, -1);
        EXPECT_EQ(c->onGround, 0);
        // The end of the action also lifts the character off the ground state and gives it a small
        // downward speed.
        EXPECT_FLOAT_EQ(c->velocity[1], -0.1f);
    }
}

TEST_F(PlayerDropInTest, AnAppearRunsItsHalfSecondAndATypeWithFlag13DoesNotSettle)
{
    CharacterInstance* c = Player(0, 5.0f, true);
    // With this flag the character keeps its ground state at the end, where the vanishing
    // characters of the previous test lose theirs.
    c->entry->kindFlags |= kTypeNoJoinSettle;
    c->typeBlock.action.id = 34;
    c->typeBlock.action.value = 0.5f;
    c->onGround = 1;
    // Three frames reach 0.375, short of 0.5. The fourth lands exactly on 0.5 and ends the action,
    // so reaching the length is enough and passing it is not needed.
    for (int i = 0; i < 3; ++i)
        Player_UpdateJoinAction(c);
    EXPECT_EQ(c->typeBlock.action.id, 34);
    EXPECT_FLOAT_EQ(c->typeBlock.action.timer, 0.375f);
    Player_UpdateJoinAction(c);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->position[0], 5.0f) << "an appear does not move the character";
    EXPECT_EQ(c->onGround, 1);
}

TEST_F(PlayerDropInTest, JoiningTakesTheOldestQueuedPadAndStartsTheAppear)
{
    gPlayerJoin.showActions = 1;
    CharacterInstance* c = Player(1, 0.0f, false);
    Player_QueueJoin(&RyPadRecords[6]);
    Player_QueueJoin(&RyPadRecords[7]);
    // Set beforehand so that the join can be seen to clear it.
    c->flags4548 |= kStateControlReset;
    // A null pad asks for the oldest queued one: record 6 leaves the queue and record 7 moves up
    // to the front.
    EXPECT_EQ(Player_Join(c, 1, nullptr), 1);
    EXPECT_EQ(pads[1].engineRecord, &RyPadRecords[6]);
    EXPECT_EQ(gPlayerJoin.count, 1);
    EXPECT_EQ(gPlayerJoin.queue[0], &RyPadRecords[7]);
    EXPECT_TRUE(c->stateFlags & kCharPlayerControlled);
    EXPECT_TRUE(c->flags4548 & kStateJoined);
    EXPECT_FALSE(c->flags4548 & kStateControlReset);
    EXPECT_EQ(c->typeBlock.action.id, 34);
    EXPECT_EQ(c->typeBlock.action.timer, 0.0f);
    EXPECT_EQ(c->typeBlock.action.value, 0.5f);
    EXPECT_FALSE(GameCam_Get(1)->blendStarted) << "an appear leaves the camera alone";

    // A character already holding a pad keeps it; no appear in a quiet mode.
    CharacterInstance* d = Player(2, 0.0f, false);
    pads[2].engineRecord = &RyPadRecords[1];
    gPlayerJoin.showActions = 0;
    // Record 9 is passed in but not used, because the character's input record already holds
    // record 1.
    Player_Join(d, 2, &RyPadRecords[9]);
    EXPECT_EQ(pads[2].engineRecord, &RyPadRecords[1]);
    EXPECT_EQ(d->typeBlock.action.id, -1);
    EXPECT_TRUE(Blending(2, 1.0f)) << "the joiner's camera blends over a second";
}

TEST_F(PlayerDropInTest, LeavingHandsTheCharacterToTheAIAndStartsTheVanish)
{
    gPlayerJoin.showActions = 1;
    gPlayerCount = 2;
    SplitForTwo();
    Player(0, 0.0f, true);
    CharacterInstance* c = Player(1, 0.0f, true);
    pads[1].engineRecord = &RyPadRecords[1];
    // The player must have a view before the leave, or the later check for -1 would prove nothing.
    ASSERT_GE(ViewOf(1), 0);
    // A running flash serves as the mark for a refresh: it drops to 0 when the status display is
    // refreshed and stays at 2 when it is not.
    gStatusDisplay.counterFlash = 2.0f;
    Player_Leave(1, 1, 0, 0, 0);
    EXPECT_EQ(pads[1].engineRecord, nullptr);
    EXPECT_FALSE(c->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(c->typeBlock.action.id, 35);
    EXPECT_EQ(ViewOf(1), -1) << "the split views are brought up to date: out of play, no view stays bound";
    EXPECT_TRUE(Blending(1, 1.0f)) << "one player left: its camera blends over a second";
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 0.0f) << "the status display refreshed";

    // Quietly: the pad stays in the input record, and the status is not refreshed.
    GameCam_Get(1)->blendStarted = 0;
    gStatusDisplay.counterFlash = 2.0f;
    // The first leave took away control and pad; both are given back so that there is a player to
    // leave again.
    c->stateFlags |= kCharPlayerControlled;
    pads[1].engineRecord = &RyPadRecords[1];
    // The saved count differs from the current 2, so a result of 3 can only come from restoring
    // it.
    gPlayerJoin.savedPlayerCount = 3;
    gPlayerCount = 2;
    Player_Leave(1, 0, 1, 0, 1);
    EXPECT_EQ(pads[1].engineRecord, &RyPadRecords[1]);
    EXPECT_EQ(gPlayerCount, 3);
    EXPECT_TRUE(Blending(1, 1.0f));
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 2.0f);
}

// The game's own refresh: the status display shows the players still
// playing and its flashes end; a leave without the refresh leaves it alone.
TEST_F(PlayerDropInTest, ALeaveWithTheRefreshShowsOnlyThePlayersStillPlaying)
{
    Player(0, 0.0f, true);
    CharacterInstance* second = Player(1, 0.0f, true);
    gStatusDisplay.counterFlash = gStatusDisplay.charkitFlash = 2.0f;
    gStatusDisplay.counterScale = 1.5f;
    // Both leaves in this test are quiet and differ in the refresh argument alone, which shows
    // that quiet does not decide the refresh.
    Player_Leave(1, 0, 1, 0, 0);
    EXPECT_EQ(gStatusDisplay.playerShown[1], 1);
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 2.0f);

    // The first leave ended the player's control, so it is returned before the second.
    second->stateFlags |= kCharPlayerControlled;
    Player_Leave(1, 1, 1, 0, 0);
    EXPECT_EQ(gStatusDisplay.playerShown[0], 1);
    EXPECT_EQ(gStatusDisplay.playerShown[1], 0);
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 0.0f);
    EXPECT_FLOAT_EQ(gStatusDisplay.charkitFlash, 0.0f);
    EXPECT_FLOAT_EQ(gStatusDisplay.counterScale, 1.0f);
}

TEST_F(PlayerDropInTest, PlacingBesideTheLeaderNeedsTwoPlayersAndASeenSpot)
{
    CharacterInstance* lead = Player(0, 4.0f, true);
    lead->yaw = 0x1234;
    CharacterInstance* c = Player(2, 20.0f, false);
    gPlayerCount = 1;
    EXPECT_EQ(Player_PlaceNearLeader(c), 0);
    gPlayerCount = 2;
    // The working view is copied first, so that the same spot can be refused for being out of view
    // and accepted later.
    const RYCAMERA view = ryFrameState.currentCamera;
    CullEverything();
    EXPECT_EQ(Player_PlaceNearLeader(c), 0) << "the spot is out of view";
    // A refused placement leaves the character where it was.
    EXPECT_EQ(c->position[0], 20.0f);
    ryFrameState.currentCamera = view;
    // The leader and the view are fine here, so the refusal comes from the character's own action.
    c->typeBlock.action.id = 42; // Doomed
    EXPECT_EQ(Player_PlaceNearLeader(c), 0);
    c->typeBlock.action.id = -1;
    EXPECT_EQ(Player_PlaceNearLeader(c), 1);
    EXPECT_EQ(c->position[0], 4.0f);
    // The leader's safe spot is the leader's own position, z 0, so the joiner is set 0.01 away
    // from it and the two do not coincide.
    EXPECT_FLOAT_EQ(c->position[2], 0.01f) << "a safe spot on the leader is moved along z";
    EXPECT_EQ(c->yaw, 0x1234);
}

TEST_F(PlayerDropInTest, ARequestJoinsTheFirstFreeSlotAndTagsItsScript)
{
    Player(0, 0.0f, true);
    CharacterInstance* two = Player(1, 0.0f, false);
    // The joiner's script waits in its first state; being tagged sends it to "BeenTagged".
    ai_test::StatesScript joiner("joiner", {"Base", "BeenTagged"});
    AIScriptInstance instance{};
    AIScript_Assign(nullptr, nullptr, &instance, nullptr, nullptr, nullptr, 0, &joiner.script, nullptr);
    instance.character = &two->ai.creature;
    two->ai.creature.scriptInstance = &instance;
    // The script must start in its first state, or the later state could not be credited to the
    // tag.
    ASSERT_EQ(instance.state, joiner.State("Base"));
    gRequest = &RyPadRecords[4];
    EXPECT_EQ(Player_UpdateDropIn(), 0);
    EXPECT_TRUE(two->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(pads[1].engineRecord, &RyPadRecords[4]);
    EXPECT_EQ(gPlayerJoin.count, 0);
    EXPECT_EQ(instance.state, joiner.State("BeenTagged"));
    // The script instance is a local of this test, so the character must let go of it before it
    // goes out of scope.
    two->ai.creature.scriptInstance = nullptr;
}

// Player 1 reads its port's own record, so a pad assigned to port 0 drives
// player 1; only a pad on a port nobody reads joins the second player.
TEST_F(PlayerDropInTest, APadOnThePortPlayerOneReadsDrivesPlayerOneAndJoinsNoOneElse)
{
    Keep(gGamePads);
    std::vector<GamePadState> slots(kGamePadSlots);
    // The pads move to the game's own slot array here, and both characters are pointed into it
    // below, so that player 1's record is the one tied to port 0.
    gGamePads = slots.data();
    gGamePads[0].engineRecord = &RyPadRecords[0];
    const struct {
        int32_t port;
        int32_t device;
        bool secondJoins;
    } cases[] = {{0, 4, false}, {1, 5, true}};
    // Port 0 with record 4: player 1 switches to record 4 and player 2 stays without a pad. Port 1
    // with record 5: player 1 keeps record 0 and player 2 joins with record 5.
    for (const auto& k : cases) {
        // Frees the ports so that a pad assigned in the first case does not carry over into the
        // second.
        for (int32_t p = 0; p < RY_PAD_PORT_COUNT; ++p)
            RyPadAssign(p, -1);
        Player_ClearJoinQueue();
        CharacterInstance* one = Player(0, 0.0f, true);
        CharacterInstance* two = Player(1, 0.0f, false);
        one->typeBlock.control = &gGamePads[0];
        two->typeBlock.control = &gGamePads[1];
        gGamePads[1].engineRecord = nullptr;
        gRequestPort = k.port;
        gRequest = &RyPadRecords[k.device];
        Player_UpdateDropIn();
        EXPECT_TRUE(one->stateFlags & kCharPlayerControlled) << k.port;
        EXPECT_EQ(GamePad_SlotRecord(one->typeBlock.control), k.port == 0 ? gRequest : &RyPadRecords[0]) << k.port;
        EXPECT_EQ((two->stateFlags & kCharPlayerControlled) != 0, k.secondJoins) << k.port;
        EXPECT_EQ(GamePad_SlotRecord(two->typeBlock.control), k.secondJoins ? gRequest : nullptr) << k.port;
        // The queue is empty in both cases: a pad that goes to player 1 must not stay behind and
        // join someone later.
        EXPECT_EQ(gPlayerJoin.count, 0) << k.port;
    }
}

TEST_F(PlayerDropInTest, AnIdlePlayerDropsOutInModeThree)
{
    gPlayerJoin.mode = 3;
    gPlayerJoin.delay = 2.5f;
    CharacterInstance* one = Player(0, 0.0f, true);
    CharacterInstance* two = Player(1, 0.0f, true);
    infos[0].idleTime = 1.0f;
    // Exactly kDropIdleSeconds, so reaching the limit is enough; player 1 with 1 second stays in.
    infos[1].idleTime = 2.0f;
    Player_UpdateDropIn();
    EXPECT_TRUE(one->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(two->stateFlags & kCharPlayerControlled);
    // A hand-over loads the timer with the delay, which spaces it from the next one.
    EXPECT_EQ(gPlayerJoin.timer, 2.5f);

    // A waiting hand-over: a pushed stick asks for it at the next frame, a
    // centred one withdraws every request.
    two->flags4548 |= kStateHandOverRequest;
    gPlayerJoin.timer = 0.0f;
    // A push of 0.9 is beyond the dead zone of 0.85, and the sign does not matter. The timer then
    // gets a tiny positive value, so it runs out on the following frame.
    pads[1].dirX = -0.9f;
    infos[1].idleTime = 0.5f;
    Player_UpdateDropIn();
    EXPECT_FLOAT_EQ(gPlayerJoin.timer, 1.0e-6f);
    EXPECT_TRUE(two->flags4548 & kStateHandOverRequest);
    pads[1].dirX = 0.0f;
    // Player 1 gets a request too, so that the centred stick of player 2 can be seen to withdraw
    // both.
    one->flags4548 |= kStateHandOverRequest;
    gPlayerJoin.timer = 0.0f;
    Player_UpdateDropIn();
    EXPECT_FALSE(one->flags4548 & kStateHandOverRequest);
    EXPECT_FALSE(two->flags4548 & kStateHandOverRequest);
}

TEST_F(PlayerDropInTest, ThePartySwapIsOfferedTheFirstPresentPartyMember)
{
    CharacterInstance* p = Player(0, 0.0f, true);
    // Player 1's character is no longer active, so its control has to go to another member of the
    // party.
    p->stateFlags &= ~kCharActive;
    // Slots 2 and 3 must be passed over, one absent and the other in the vanish action, which
    // leaves slot 4 as the first choice.
    Player(2, 0.0f, false)->flags4548 |= kStateAbsent;
    Player(3, 0.0f, false)->typeBlock.action.id = 35;
    CharacterInstance* four = Player(4, 0.0f, false);
    CharacterInstance* five = Player(5, 0.0f, false);
    Player_OfferPartySwap();
    EXPECT_TRUE(four->stateFlags & kCharPlayerControlled) << "the tag hands player 1's control to the fourth";
    EXPECT_EQ(four->playerIndex, 0);
    // The tag moves the input record and player number with the control, so pad 0 now drives the
    // fourth character.
    EXPECT_EQ(four->typeBlock.control, &pads[0]);
    EXPECT_FALSE(p->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(five->stateFlags & kCharPlayerControlled);
}

} // namespace
