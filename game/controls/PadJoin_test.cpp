/*
 * Exercises the pad joining code against a private input context instead of real hardware.
 * PadJoinTest swaps that context in and empties the ports, which is enough for the plain join
 * request. PadJoinFlowTest adds a player holding pad 4, a small overlay definition and the game
 * thing, so that a join can run through pause, overlay, answer and resume. Presses are made by
 * writing latched entries, and frames by setting the framework's paused flag and raw frame time by
 * hand. Both fixtures save the globals they replace and put them back in reverse order.
 */
#include "game/controls/GamePads.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/app/PlayFrame.h"
#include "game/controls/ControlsOverlay.h"
#include "game/app/GameModes.h"
#include "game/app/GameServices.h"
#include "game/app/KuboGameFramework.h"
#include "game/controls/PadJoin.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// The saved values are taken when the fixture is constructed, before SetUp changes them; the ports
// are the exception and are copied in SetUp.
class PadJoinTest : public ::testing::Test {
protected:
    std::unique_ptr<RyPadInputContext> context_ = std::make_unique<RyPadInputContext>();
    RyPadInputContext* savedContext_ = RyPadContext;
    uint8_t savedActive_ = RyPadWindowActive;
    RyPadPort savedPorts_[RY_PAD_PORT_COUNT];

    void SetUp() override
    {
        std::copy(std::begin(RyPadPorts), std::end(RyPadPorts), savedPorts_);
        // The context is initialised before it becomes the current one.
        RyPadContextInit(context_.get());
        RyPadContext = context_.get();
        RyPadWindowActive = 1;
        // Every port starts with no device (-1) and inactive, so a test sets up only the ports it
        // needs.
        for (RyPadPort& p : RyPadPorts)
            p = RyPadPort{-1, 0, 0};
    }
    void TearDown() override
    {
        std::copy(std::begin(savedPorts_), std::end(savedPorts_), RyPadPorts);
        // The global pointer must leave context_ before the fixture frees it, or it would dangle.
        RyPadContext = savedContext_;
        RyPadWindowActive = savedActive_;
    }
    // Fills the latched entry that the new-device search looks at, in place of a real button
    // press.
    void Press(int32_t slot) { context_->learnLatched[slot] = {1, 0, 0, 0, 0, 0}; }
};

// Covers the mask of playing devices and the choice of port in Pads_GetJoinRequest.
TEST_F(PadJoinTest, AFreePadJoinsOnTheFirstFreePort)
{
    int32_t port = -1;
    RyPadRecord* pad = nullptr;
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0); // nothing pressed
    // Port 0 plays with pad 4; pad 4's press is not a request, pad 5's is.
    RyPadPorts[0] = RyPadPort{4, 1, 0};
    Press(4);
    // Pad 4 sits on an active port, so its bit 0x10 is in the mask and the search passes over it.
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
    Press(5);
    ASSERT_EQ(Pads_GetJoinRequest(&port, &pad), 1);
    // Port 0 is active, so port 1 is the first one searched.
    EXPECT_EQ(port, 1);
    EXPECT_EQ(pad, &RyPadRecords[5]);
    // Every port taken: no request.
    for (int32_t p = 1; p < RY_PAD_PORT_COUNT; ++p)
        RyPadPorts[p] = RyPadPort{p, 1, 0};
    // Pad 5's press no longer matters, because an active port is skipped before its search.
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
}

TEST_F(PadJoinTest, NoRequestWhileTheWindowIsInactive)
{
    Press(6);
    // The press above is already latched, so the 0 can only come from the window flag.
    RyPadWindowActive = 0;
    int32_t port = -1;
    RyPadRecord* pad = nullptr;
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
    RyPadContext = nullptr;
    // The window is made active again so that this time the null context alone accounts for the 0.
    RyPadWindowActive = 1;
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
}


// A player on port 0 with pad 4; a second pad joins on port 1.
class PadJoinFlowTest : public PadJoinTest {
protected:
    CharacterInstance player_;
    GamePadState slot_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    int32_t savedArea_ = gCurrentAreaIndex;
    // Records whether this fixture created the game thing, so that TearDown destroys only its own.
    bool builtThing_ = false;
    // The smallest overlay the flow needs: one page holding a "done" command and an end row, in a
    // page list closed by null.
    ControlsOverlayRow rows_[2] = {{kOverlayRowCommand, 0, kOverlayDone, 0}, {0, 0, kOverlayRowEnd, 0}};
    ControlsOverlayRow* pages_[2] = {rows_, nullptr};
    ControlsOverlayDefinition definition_;

    void SetUp() override
    {
        // The base goes first because it empties the ports, and port 0 is filled below.
        PadJoinTest::SetUp();
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedSlots_);
        // With the other slots empty, player_ is the only one that can hold a pad.
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        RyPadRecordsReset();
        RyPadRecords[4].connected = 1;
        RyPadPorts[0] = RyPadPort{4, 1, 1};
        // This link, through the player's control slot, makes record 4 count as held, so port 0 is
        // no candidate for a join.
        slot_.engineRecord = &RyPadRecords[4];
        player_.typeBlock.control = &slot_;
        PlayerSlots[0] = &player_;
        // At -1 a press may join without exclusion mode; the tests change this to block it.
        gCurrentAreaIndex = -1;
        gPadJoin = PadJoinRecord{};
        definition_.pages = pages_;
        ControlsOverlay_Init(&definition_, nullptr, nullptr);
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            builtThing_ = true;
        }
        KuboGameThing_Instance()->mode = kModePlay;
    }
    void TearDown() override
    {
        KuboGameThing* thing = KuboGameThing_Instance();
        // Deleted and nulled while the thing still exists, so a request left by a test is neither
        // leaked nor seen by the next one. Deleting null does nothing.
        delete thing->pauseRequest;
        thing->pauseRequest = nullptr;
        if (builtThing_)
            GameThingGlobals_Destroy();
        ControlsOverlay_Clear();
        Player_ClearJoinQueue();
        gPadJoin = PadJoinRecord{};
        gCurrentAreaIndex = savedArea_;
        std::copy(std::begin(savedSlots_), std::end(savedSlots_), PlayerSlots);
        RyPadRecordsReset();
        // The base runs last, since the resets above still work on the fixture's pad state.
        PadJoinTest::TearDown();
    }
    // The keyboard's join key for a port (F1 + port).
    void PressJoinKey(int32_t port) { context_->learnLatched[11] = {KEYDIGITAL, 0, 0, uint16_t(0x3B + port), 0, 0}; }
};

// The keyboard serves as the known controller, so the join completes in one call with no overlay.
TEST_F(PadJoinFlowTest, AKnownControllerJoinsAtOnce)
{
    int32_t device = -1, port = -1;
    RyPadRecord* pad = nullptr;
    EXPECT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 0);
    EXPECT_EQ(port, -1);
    // Port 1 gives key code 0x3B + 1 = 0x3C.
    PressJoinKey(1);
    // The pause is tested before the search, so the press stays latched and the same press joins
    // once the flag is cleared.
    gGameFramework->frame.paused = 1;
    EXPECT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 0);
    gGameFramework->frame.paused = 0;
    ASSERT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 1);
    EXPECT_EQ(port, 1);
    EXPECT_TRUE(RyPadIsKeyboard(device));
    EXPECT_EQ(pad, &RyPadRecords[device]);
    EXPECT_EQ(RyPadPorts[1].pad, device);
    EXPECT_EQ(ControlsOverlay_IsOpen(), 0);
    // Not inside an area, unless excluding.
    RyPadPorts[1] = RyPadPort{-1, 0, 0};
    // Any area index other than -1 blocks the press outside exclusion mode.
    gCurrentAreaIndex = 3;
    EXPECT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 0);
    // Listing record 4 rules out port 0. Port 1 has no record, so it is not on the list and
    // qualifies.
    RyPadRecord* exclusion[] = {&RyPadRecords[4]};
    EXPECT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 1, exclusion, 1), 1);
    EXPECT_EQ(port, 1);
}

// Follows one unknown controller from the press to the join, including the pause and the resume on
// the way.
TEST_F(PadJoinFlowTest, AnUnknownControllerJoinsOnlyWhenTheOverlayIsAccepted)
{
    // A product with a stored profile is known; pad 5 has none.
    context_->userDescriptions[0].productId = 0x1234;
    // The id is stored low byte first: 0x34 then 0x12 reads as 0x1234, the profile's product id.
    context_->devices[7].productGuid[0] = 0x34;
    context_->devices[7].productGuid[1] = 0x12;
    EXPECT_EQ(RyPadHasKnownLayout(7, 1), 1);
    EXPECT_EQ(RyPadHasKnownLayout(5, 1), 0);
    EXPECT_EQ(RyPadHasKnownLayout(-1, 1), 0);
    EXPECT_EQ(RyPadHasKnownLayout(12, 1), 1);
    // Pad 5: the game pauses and the overlay assigns it to port 1.
    RyPadRecords[5].connected = 1;
    context_->learnLatched[5] = {PADDIGITAL, 0, 0, 0, 0, 0};
    int32_t device = -1, port = -1;
    RyPadRecord* pad = nullptr;
    // The call reports no join although the next check finds pad 5 already assigned: the claim
    // waits for the overlay.
    EXPECT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 0);
    EXPECT_EQ(RyPadPorts[1].pad, 5);
    EXPECT_EQ(gPadJoin.pendingPort, 1);
    ASSERT_EQ(ControlsOverlay_IsOpen(), 1);
    EXPECT_EQ(gControlsOverlay.focus, 1);
    EXPECT_EQ(gControlsOverlay.assignPort, 1);
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing->pauseRequest, nullptr);
    EXPECT_EQ(thing->pauseRequest->kind, 1);
    EXPECT_EQ(thing->pauseRequest->padPort, 1);
    // The test takes the pause request away itself, so that a later non-null request must be the
    // resume.
    delete thing->pauseRequest;
    thing->pauseRequest = nullptr;
    gGameFramework->frame.paused = 1;
    // The button is let go here, so the final join can come only from the overlay's answer and not
    // from a new press.
    context_->learnLatched[5] = {};
    // While the overlay is open nothing joins.
    gGameFramework->frame.paused = 0;
    EXPECT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 0);
    gGameFramework->frame.paused = 1;

    // Cross on the second pad accepts "done".
    // The players' pad update runs the overlay on the real frame time while the game is paused.
    auto frame = [&](uint32_t buttons, float dt) {
        // One call stands for one paused frame: the buttons held on pad 5, the real time that
        // passed, then the menu step.
        RyPadRecords[5].buttons = buttons;
        gGameFramework->frame.rawFrameTime = dt;
        return GamePads_ControllerMenuStep();
    };
    EXPECT_EQ(frame(0, 1.0f), 1);
    for (int32_t i = 0; i < 4; ++i)
        frame(0, 0.1f);
    // The button is held for this frame only; the frames after it have no buttons.
    frame(0x40, 0.1f);
    // The limit of 20 frames, 5 seconds at 0.25 each, makes an overlay that never closes fail the
    // next check instead of hanging the test.
    for (int32_t i = 0; i < 20 && ControlsOverlay_IsOpen(); ++i)
        frame(0, 0.25f);
    EXPECT_EQ(ControlsOverlay_IsOpen(), 0);
    EXPECT_EQ(frame(0, 0.25f), 0); // nothing pending any more
    EXPECT_EQ(gPadJoin.confirmedPort, 1);
    EXPECT_EQ(gPadJoin.pendingPort, kNoJoinPort);
    ASSERT_NE(thing->pauseRequest, nullptr);
    EXPECT_EQ(thing->pauseRequest->kind, 0); // the resume
    gGameFramework->frame.paused = 0;

    // No press is latched now. The port comes from confirmedPort and the device from the overlay's
    // choice for that port.
    ASSERT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 1);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(device, 5);
    EXPECT_EQ(pad, &RyPadRecords[5]);
    // The confirmation is used up, so the next search cannot hand out the same join again.
    EXPECT_EQ(gPadJoin.confirmedPort, kNoJoinPort);
}

TEST_F(PadJoinFlowTest, ACancelledAssignmentUnassignsThePad)
{
    RyPadRecords[5].connected = 1;
    context_->learnLatched[5] = {PADDIGITAL, 0, 0, 0, 0, 0};
    int32_t device = -1, port = -1;
    RyPadRecord* pad = nullptr;
    EXPECT_EQ(GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0), 0);
    ASSERT_EQ(gPadJoin.pendingPort, 1);
    GamePads_OnControllerResult(4); // a close request answers nothing
    EXPECT_EQ(gPadJoin.pendingPort, 1);
    // Closed by someone else: the next step cancels the assignment.
    ControlsOverlay_ForceClose();
    // The step finds a pending port with a closed overlay and treats that as a cancel, which also
    // frees port 1.
    EXPECT_EQ(GamePads_ControllerMenuStep(), 0);
    EXPECT_EQ(gPadJoin.pendingPort, kNoJoinPort);
    EXPECT_EQ(gPadJoin.confirmedPort, kNoJoinPort);
    EXPECT_EQ(RyPadPorts[1].pad, -1);
}

// Sends the events through the framework's handler, so the routing to the join step is covered as
// well.
TEST_F(PadJoinFlowTest, TheStartPressedRequestJoinsThroughTheFramework)
{
    WorldInfo world;
    WorldInfo* savedWorld = gCurrentWorld;
    // The world is a local, so the saved pointer has to be put back before the test returns.
    gCurrentWorld = &world;
    FrameworkEventDataStartPressedRequest request;
    request.minusOne = 0; // only requests for no player are joins
    PressJoinKey(1);
    gKuboGameFramework.HandleEvent(kEventStartPressedRequest, &request);
    // The press is already latched, so it is minusOne alone that turns this request down; the
    // second request then uses the same press.
    EXPECT_EQ(request.answer, 0);
    EXPECT_EQ(RyPadPorts[1].pad, -1);

    FrameworkEventDataStartPressedRequest join;
    gKuboGameFramework.HandleEvent(kEventStartPressedRequest, &join);
    EXPECT_EQ(join.answer, 1);
    EXPECT_TRUE(RyPadIsKeyboard(RyPadPorts[1].pad));
    EXPECT_EQ(world.joinedPlayer, 1);
    EXPECT_EQ(gPlayerJoin.count, 1);
    EXPECT_EQ(gPlayerJoin.queue[0], &RyPadRecords[RyPadPorts[1].pad]);
    // Bit 1 stands for port 1.
    EXPECT_EQ(gPadJoin.activePortMask, 2u);
    gCurrentWorld = savedWorld;
}

// Each case sets pad 4's state and a starting byte, then runs the check once for both ports.
TEST_F(PadJoinFlowTest, ThePadPortCheckSetsTheHasInputBytes)
{
    struct Case {
        uint32_t flags, buttons, pressed;
        uint8_t before, after;
    };
    const Case cases[] = {
        {RY_PAD_FLAG_ACTIVE, 0x800, 0, 0, 1},     // Start held
        {RY_PAD_FLAG_ACTIVE, 0, 0x1000, 0, 1},    // Up pressed
        {RY_PAD_FLAG_ACTIVE, 0x1000, 0, 0, 0},    // Up held only
        {RY_PAD_FLAG_ACTIVE, 0x100, 0, 1, 1},     // other buttons leave it
        {0, 0x800, 0, 0, 0},                      // no analogue bit
    };
    for (const Case& c : cases) {
        RyPadRecords[4].flags = c.flags;
        RyPadRecords[4].buttons = c.buttons;
        RyPadRecords[4].pressed = c.pressed;
        gPadJoin.hasInput[0] = c.before;
        // Starts at 1 so that the 0 expected below proves the byte was cleared.
        gPadJoin.hasInput[1] = 1;
        GamePads_CheckPorts();
        EXPECT_EQ(gPadJoin.hasInput[0], c.after) << c.buttons << " " << c.pressed;
        EXPECT_EQ(gPadJoin.hasInput[1], 0); // port 1 has no pad
    }
    // A port in the active mask is activated.
    gPadJoin.activePortMask = 2;
    GamePads_CheckPorts();
    // Port 1 is activated although it carries no device.
    EXPECT_EQ(RyPadPorts[1].active, 1);
}

TEST_F(PadJoinFlowTest, ALoadedSaveMarksPlayerOneAsHavingInput)
{
    FrameworkSaveFinishedData saved;
    // Operation 3 is not a load, so the byte must stay 0.
    saved.operation = 3;
    saved.fileSet = 1;
    GamePads_OnInputEvent(&saved);
    EXPECT_EQ(gPadJoin.hasInput[0], 0);
    FrameworkSaveFinishedData loaded;
    loaded.operation = 2;
    // A file set other than 0 keeps the load away from the status display calls.
    loaded.fileSet = 1;
    GamePads_OnInputEvent(&loaded);
    EXPECT_EQ(gPadJoin.hasInput[0], 1);
    FrameworkEventData other;
    gPadJoin.hasInput[0] = 0;
    // A plain event fails the cast and changes nothing.
    GamePads_OnInputEvent(&other);
    EXPECT_EQ(gPadJoin.hasInput[0], 0);
}

} // namespace
