/*
 * Drives the builder's editing functions on a small fixture level and checks what they leave
 * behind. A typical test writes the shared builder's fields for a player slot (state, target, menu
 * entry, saved position), sets the pad's words or the character's presses, calls a builder
 * function with a chosen time step, and reads the same fields back together with the recorded
 * sounds and rumbles. Placing goes through an action that has to reach its end before the piece
 * counts as put down. The globals the fixture changes are kept beforehand and written back
 * afterwards, so the order of tests does not matter to them. The last test joins the steps into
 * whole frames for two players.
 */
#include "game/builder/BuilderAdjust.h"
#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderCarry.h"
#include "game/builder/BuilderCharacterStep.h"
#include "game/characters/Tagging.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderFrame.h"
#include "game/levels/LevelTable.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderMarkersTestSupport_test.h"
#include "game/builder/BuilderTestPlayTestSupport_test.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderTestPlay.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <cmath>

namespace {

// Editing on the fixture level: the piece templates are listed, every spot
// fits and rests at height 0, and the pad is read from the test's words.
struct EditingFixture : BuilderLevelFixture {
    // Copies of the global button masks, taken in SetUp and written back in TearDown, because the
    // tests need fixed bits.
    uint32_t keptMasks[4] = {};
    uint32_t keptCycleMasks[2] = {};
    GamePadState pads[2];
    // An alias, not a copy: writing to it changes the first pad's word at once. It binds to an
    // element of the array, so the array is declared above it.
    uint32_t& pressed = pads[0].requested;
    HeldOnPad held{&pads[0]};
    // The level's restart request, the area whose tester plays the test, the world text pool.
    buildertest::LevelRestart restart;
    buildertest::AreaTester area;
    buildertest::PostedTexts posted;
    // These last three are kept by their initialisers when the fixture object is built, before
    // SetUp runs. The masks are copied inside SetUp instead.
    int32_t keptPending = gBuilderPendingMode;
    BuilderStartPoints keptStarts = gBuilderStartPoints;
    int16_t keptTestCharacters[2] = {gBuilderTestCharacters[0], gBuilderTestCharacters[1]};
    // The hold prompt rumbles the player's pad at a strength (the test's start rumbles every pad for frames).
    int32_t HoldPrompts() const
    {
        // Counts over all recorded rumble calls, so a test that wants the prompts of a single
        // update clears the recorder first.
        int32_t n = 0;
        for (const PadRumbleCall& c : rumble.calls)
            n += c.pad == &padRecords[0] && c.seconds == 0.0f;
        return n;
    }

    void SetUp() override
    {
        // The base set-up comes first because the lines below write to the players, pieces and
        // templates that the base fixture holds.
        BuilderLevelFixture::SetUp();
        std::memcpy(keptMasks, gBuilderButtonMasks, sizeof keptMasks);
        // One separate bit for each button, in the order of the global array: 0x1 triangle, 0x2
        // circle, 0x4 square, 0x8 accept. Tests write these literals to the pad, so changing a
        // value here changes what their presses mean.
        const uint32_t masks[4] = {0x1, 0x2, 0x4, 0x8};
        std::memcpy(gBuilderButtonMasks, masks, sizeof masks);
        std::memcpy(keptCycleMasks, gBuilderCycleMasks, sizeof keptCycleMasks);
        // The cycle bits lie clear of the four button bits, so a button press cannot also read as
        // a cycle.
        gBuilderCycleMasks[0] = 0x100;
        gBuilderCycleMasks[1] = 0x200;
        ListTemplates();
        for (int32_t i = 0; i < 2; ++i) {
            GamePadsTest_PresentPad(padRecords[i]);
            // HoldPrompts compares rumble calls with the address of this record, so the pad has to
            // point at the record of the same index.
            pads[i].engineRecord = &padRecords[i];
            players[i]->typeBlock.control = &pads[i];
        }
        area.Set(1);
        GiveBuilderClass(0x1200);
        // One template entry on offer: the last piece's, in the templates' menu.
        templates[kPieces - 1]->builderPiece = &pieces[kPieces - 1];
        // A menu number other than 0 puts the piece on offer. The highlight test sets it back to 0
        // to have no entry there.
        pieces[kPieces - 1].menu = 20;
        for (auto& p : players)
            p->stateFlags = 0x202;
    }
    void TearDown() override
    {
        // The globals go back before the base fixture is torn down. The world's terrain pointer is
        // cleared too, since RunPlaceAlong aims it at a member of this fixture.
        std::memcpy(gBuilderCycleMasks, keptCycleMasks, sizeof keptCycleMasks);
        std::memcpy(gBuilderButtonMasks, keptMasks, sizeof keptMasks);
        gBuilderPendingMode = keptPending;
        gBuilderStartPoints = keptStarts;
        std::copy(keptTestCharacters, keptTestCharacters + 2, gBuilderTestCharacters);
        world.builderTerrain = nullptr;
        BuilderLevelFixture::TearDown();
    }
    // Walks the linked list of one manager and counts its gizmos. Tests compare the count before
    // and after a step: a deletion shows as one less, a swap as no change.
    int32_t Listed(int32_t type = 0) const
    {
        int32_t n = 0;
        for (GizmoBase* g = managers[type]->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            ++n;
        return n;
    }
    // Runs one place action of the player to its end.
    void RunPlace(CharacterInstance* c)
    {
        // What gets placed comes from the menu entry and where from the saved position, so callers
        // set those first. With the action's value at 1.0 and a step of 1.0, a single update is
        // enough to finish it.
        Builder_SetCharacterAction(c, Builder_ActionPlace());
        c->typeBlock.action.value = 1.0f;
        Builder_UpdateBuildAction(builder.get(), &world, c, 1.0f);
    }
    // The same on the level's terrain, a step of x further along each time, so
    // that a route's pieces rest on the ground side by side.
    void RunPlaceAlong(CharacterInstance* c)
    {
        // The terrain is set on each call, so a test that uses RunPlace alone runs without it.
        world.builderTerrain = &floor.terrain;
        builder->savedPosition[c->playerIndex][0] = nextSpot;
        builder->savedPosition[c->playerIndex][1] = 0.0f;
        builder->savedPosition[c->playerIndex][2] = 0.0f;
        // The spots start at -1.5 and go up by 0.3. The longest route here makes eleven
        // placements, so its last piece lies at -1.5 + 10 * 0.3 = 1.5.
        nextSpot += 0.3f;
        RunPlace(c);
    }
    WalledTerrain floor;
    float nextSpot = -1.5f;
};

TEST_F(EditingFixture, PlayerUpdateIgnoresCharactersOutsideTheTwoSlots)
{
    // The valid slots are 0 and 1, and these are the nearest values on either side. The per-player
    // arrays have no entry for them, so the update must leave before it indexes anything. The
    // marker text and the waiting hint would show a write to slot 0.
    for (int8_t slot : {int8_t{-1}, int8_t{2}}) {
        CharacterInstance* c = Player(0);
        c->playerIndex = slot;
        builder->promptText[0][0] = "kept";
        builder->hintMessage = "A";
        Builder_UpdatePlayer(builder.get(), c, 0.1f);
        EXPECT_STREQ(builder->promptText[0][0], "kept") << int(slot);
        EXPECT_EQ(builder->hintText[0], nullptr);
    }
}

TEST_F(EditingFixture, TestSwitchHoldPromptsThenStarts)
{
    CharacterInstance* c = Player(0);
    // The cases sit on both sides of the two limits. A hold of 0.35 gives nothing and 0.36
    // prompts; 1.34 still prompts and 1.35 starts the test play without a prompt. The step of 0.01
    // is not added to the hold here, or 0.35 would already count as 0.36.
    struct Case {
        float hold;
        int32_t prompts, plays;
    } cases[] = {{0.35f, 0, 0}, {0.36f, 1, 0}, {1.34f, 1, 0}, {1.35f, 0, 1}};
    for (const Case& k : cases) {
        // The recorder adds up over updates, so without this a prompt from an earlier case would
        // be counted again.
        rumble.calls.clear();
        c->builderHold[kBuilderHoldSwitch] = k.hold;
        Builder_UpdatePlayer(builder.get(), c, 0.01f);
        EXPECT_EQ(HoldPrompts(), k.prompts) << k.hold;
        EXPECT_EQ(restart.Take(), k.plays == 1) << k.hold;
    }
    // The early steps of the basic tutorial hold the switch back.
    builder->tutorialActive = 1;
    builder->tutorialNumber = 7;
    builder->tutorialStep = 1;
    Builder_UpdatePlayer(builder.get(), c, 0.01f);
    EXPECT_FALSE(restart.Take());
}

// The pad through the builder's character step: triangle going down opens
// the palette once, and holding it on opens nothing more; the tag button held
// from free roam starts the test play once its hold reaches 1.35 s.
TEST_F(EditingFixture, ThePadsPressesAndHoldsReachThePlayerUpdate)
{
    CharacterInstance* c = Player(0);
    GamePadState& pad = pads[0];
    // The two calls depend on their order: the character step turns the pad's words into presses
    // and holds on the character, and the player update acts on them. The first argument is the
    // word for buttons going down in this frame, the second the word for buttons that are down.
    const auto frame = [&](uint32_t down, uint32_t hold, float dt) {
        pad.requested = down;
        pad.words[1] = hold;
        Builder_CharacterStep(builder.get(), c, dt);
        Builder_UpdatePlayer(builder.get(), c, dt);
    };
    frame(gBuilderButtonMasks[0], gBuilderButtonMasks[0], 0.05f);
    EXPECT_EQ(builder->playerState[0], 13) << "the palette wheel opens";
    // Put back to roaming by hand, so that a second opening during the held frames would show as
    // 13 again.
    builder->playerState[0] = 1;
    for (int32_t i = 0; i < 5; ++i)
        frame(0, gBuilderButtonMasks[0], 0.05f);
    EXPECT_EQ(builder->playerState[0], 1) << "a held triangle opens nothing";
    int32_t frames = 0;
    bool started = false;
    // The limit of 40 frames turns a test play that never starts into a failed check instead of an
    // endless loop.
    while (!started && frames < 40) {
        // A sixteenth of a second is exact in binary, so the sum has no rounding error: 21 frames
        // make 1.3125 s, still short of 1.35, and 22 make 1.375 s.
        frame(0, kTagButton, 0.0625f);
        started = restart.Take();
        ++frames;
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(frames, 22) << "the first frame from 1.35 s, in sixteenths of a second";
}

TEST_F(EditingFixture, BasicTutorialStepTwoShowsTargetPromptsButTriangleOpensNothing)
{
    CharacterInstance* c = Player(0);
    builder->tutorialActive = 1;
    builder->tutorialNumber = 7;
    builder->tutorialStep = 2;
    builder->targetGizmo[0] = Place(0, 0.0f, 0.0f, 1.0f);
    // The press is written straight to the character and stays there for both updates, so the
    // tutorial flag is the one thing that differs between them.
    c->builderPresses = kBuilderPressTriangle;
    Builder_UpdatePlayer(builder.get(), c, 0.01f);
    EXPECT_EQ(builder->playerState[0], 1);
    EXPECT_STREQ(builder->promptText[0][kPromptSquare], "BUILDER_TARGET");
    EXPECT_STREQ(builder->promptText[0][kPromptCircle], "BUILDER_PICKUPCOPY");
    builder->tutorialActive = 0;
    Builder_UpdatePlayer(builder.get(), c, 0.01f);
    EXPECT_EQ(builder->playerState[0], 13) << "outside the tutorial the palette wheel opens";
}

TEST_F(EditingFixture, HighlightCompletesOnlyOnASteadyHoverAndThenOpensTheMenu)
{
    CharacterInstance* c = Player(0);
    GizmoBase* a = Place(0, 0.0f, 0.0f, 1.0f);
    GizmoBase* b = Place(1, 0.5f, 0.0f, 1.0f);
    pieces[kPieces - 1].menu = 0; // no template entry on offer
    c->builderPresses = kBuilderPressSquare;
    // The target changes on each of the 60 frames, three seconds in all. That is far longer than a
    // steady hover needs, so the test fails if the highlight carries its progress from one target
    // to the next.
    for (int32_t frame = 0; frame < 60; ++frame) {
        builder->targetGizmo[0] = frame % 2 ? a : b;
        Builder_UpdatePlayer(builder.get(), c, 0.05f);
        ASSERT_EQ(builder->playerState[0], 1) << frame;
        EXPECT_EQ(builder->hoverFade[0][1], 0.0f);
    }
    // From here the target stays the same. The square press written at the top still stands, so
    // the menu opens as soon as the highlight allows it.
    builder->targetGizmo[0] = a;
    int32_t frames = 0;
    while (builder->playerState[0] == 1 && frames < 60) {
        Builder_UpdatePlayer(builder.get(), c, 0.05f);
        ++frames;
    }
    EXPECT_EQ(builder->playerState[0], 4) << "the action menu opens over the steady target";
    // More than 7 frames of 0.05 s means that over 0.35 s of steady hover went by before the menu
    // opened.
    EXPECT_GT(frames, 7) << "only after the highlight's first stage filled";
    EXPECT_EQ(builder->targetGizmo[0], a);
}

// Pointing: the pad's directions move the screen cursor from the centre into
// the safe area; while the pointing action plays, accept, the second button
// and triangle answer 1, 2 and 3; once it no longer plays, letting the hold
// button go ends the pointing from 0.3 s on.
TEST_F(EditingFixture, PointingMovesTheCursorAndAnswersTheButtons)
{
    CharacterInstance* c = Player(0);
    GamePadState& pad = pads[0];
    const float keptFrame = Game_FrameTime;
    const float keptPage = gBuilderPageFrameTime;
    // Both frame times are set to the same 0.1 s, so the frame counts below turn directly into
    // seconds. Both are put back at the end.
    Game_FrameTime = gBuilderPageFrameTime = 0.1f;
    Builder_SetCharacterAction(c, Builder_ActionTarget());
    // Starts away from the expected value, so that a zero afterwards proves the point was really
    // written.
    float point[2] = {1.0f, 1.0f};
    Builder_ScreenPoint(c, point);
    EXPECT_EQ(point[0], 0.0f) << "the cursor starts at the centre";
    EXPECT_EQ(point[1], 0.0f);
    pad.leftDirections = kPadUp | kPadRight;
    for (int32_t frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Builder_PointingInput(builder.get(), &world, c), 0) << frame;
    Builder_ScreenPoint(c, point);
    EXPECT_GT(point[0], 0.0f) << "right moves right";
    EXPECT_GT(point[1], 0.0f) << "up moves up";
    // Equal values mean that both axes move at the same speed while two directions are held.
    EXPECT_FLOAT_EQ(point[0], point[1]);
    // Another 60 frames, or six seconds, push the cursor well past the edge of the safe area. The
    // checks after the loop then see the limit of 0.85 and not a value still on its way there.
    for (int32_t frame = 0; frame < 60; ++frame)
        EXPECT_EQ(Builder_PointingInput(builder.get(), &world, c), 0) << "the hold button is not needed";
    Builder_ScreenPoint(c, point);
    EXPECT_FLOAT_EQ(point[0], 0.85f) << "kept in the safe area";
    EXPECT_FLOAT_EQ(point[1], 0.85f);
    pad.leftDirections = 0;

    struct Case {
        uint32_t pressed;
        int32_t answer;
    };
    // Square's bit is in the list to show that a button without a meaning here answers 0.
    for (const Case& k : {Case{0x8, 1}, Case{0x2, 2}, Case{0x1, 3}, Case{0x4, 0}}) {
        pressed = k.pressed;
        EXPECT_EQ(Builder_PointingInput(builder.get(), &world, c), k.answer) << k.pressed;
    }
    pressed = 0;

    // Another action took over: the buttons no longer count, and the pointing
    // ends once the hold button is let go from 0.3 s on.
    Builder_SetCharacterAction(c, Builder_ActionPlace());
    // Accept answered 1 while the pointing action played; now it has to answer 0. The five frames
    // last 0.5 s, past the 0.3 s limit, so it is the held button alone that keeps the pointing
    // open.
    held = kBuilderHeldSquare;
    pressed = 0x8;
    for (int32_t frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Builder_PointingInput(builder.get(), &world, c), 0) << frame;
    // The release ends the pointing with answer 3, the same one triangle gives.
    held = 0;
    EXPECT_EQ(Builder_PointingInput(builder.get(), &world, c), 3);
    // Setting the action again starts its time anew. One frame of 0.1 s is below 0.3 s, so the
    // same release is not yet accepted.
    Builder_SetCharacterAction(c, Builder_ActionPlace());
    EXPECT_EQ(Builder_PointingInput(builder.get(), &world, c), 0) << "not before 0.3 s";

    pressed = 0;
    c->typeBlock.control = nullptr;
    Game_FrameTime = keptFrame;
    gBuilderPageFrameTime = keptPage;
}

// The pointing page picks the piece under the cursor through the builder's
// own pointing step and screen point.
TEST_F(EditingFixture, PointingPicksThePieceUnderTheCursor)
{
    CharacterInstance* c = Player(0);
    // The cursor starts at the screen centre, which is where this piece shows. The second piece
    // stands off to the side, so that picking any listed piece would not be enough to pass.
    GizmoBase* centre = Place(0, 0.0f, 0.0f, 0.0f);
    Place(1, 0.5f, 0.0f, 0.5f);
    const float keptPage = gBuilderPageFrameTime;
    gBuilderPageFrameTime = 0.1f;
    Builder_SetCharacterAction(c, Builder_ActionTarget());
    builder->playerState[0] = kBuilderStatePointing;
    Builder_PointPage(builder.get(), &world, c);
    EXPECT_EQ(builder->hoverGizmo[0], centre);
    EXPECT_EQ(builder->playerState[0], kBuilderStatePointing);
    pressed = 0x2; // the second button goes back to roaming
    Builder_PointPage(builder.get(), &world, c);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    gBuilderPageFrameTime = keptPage;
}

TEST_F(EditingFixture, ANewHintFadesTheOldOneOutFirst)
{
    CharacterInstance* c = Player(0);
    builder->hintMessage = "A";
    // Forty frames at 60 a second are two thirds of a second, enough for the first hint to fade in
    // fully.
    for (int32_t i = 0; i < 40; ++i)
        Builder_UpdatePlayer(builder.get(), c, 1.0f / 60.0f);
    ASSERT_EQ(builder->hintFade[0], 1.0f);
    // Kept for comparison: a new hint must also switch to another variant.
    const uint8_t variant = builder->hintVariant[0];
    builder->hintMessage = "B";
    int32_t framesOfA = 0;
    // The text pointer can be null when no hint is shown, so it is tested before strcmp reads it.
    // The limit of 100 frames stops the loop if the old hint never leaves.
    while (builder->hintText[0] && std::strcmp(builder->hintText[0], "A") == 0 && framesOfA < 100) {
        Builder_UpdatePlayer(builder.get(), c, 1.0f / 60.0f);
        ++framesOfA;
    }
    EXPECT_NEAR(framesOfA, 21, 2) << "about a third of a second";
    EXPECT_STREQ(builder->hintText[0], "B");
    EXPECT_NE(builder->hintVariant[0], variant);
    Builder_UpdatePlayer(builder.get(), c, 1.0f / 60.0f);
    EXPECT_GT(builder->hintFade[0], 0.0f);
}

TEST_F(EditingFixture, AutoRepeatPulsesAtPressThenEveryTenthAfterFourTenths)
{
    std::vector<float> at;
    const float dt = 0.05f;
    // Frames 0 to 20 cover 0 to 1.0 s. The press itself pulses at frame 0, the next pulse comes at
    // frame 8 (0.4 s), and from there one comes on each second frame, which makes eight in all.
    for (int32_t frame = 0; frame <= 20; ++frame)
        if (Builder_RepeatPulses(builder.get(), 0, kBuilderHeldForward, dt) & kBuilderHeldForward)
            at.push_back(static_cast<float>(frame) * dt);
    const std::vector<float> expected = {0.0f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    ASSERT_EQ(at.size(), expected.size());
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(at[i], expected[i], 1e-4f);
    // Opposite directions cancel each other. The call uses the other player's slot, so the timer
    // of slot 0 is not disturbed.
    EXPECT_EQ(Builder_RepeatPulses(builder.get(), 1, kBuilderHeldLeft | kBuilderHeldRight, dt), 0u);
    // A call with nothing held ends the run for slot 0. That is why the next call pulses at once,
    // without waiting for the next tenth of a second.
    EXPECT_EQ(Builder_RepeatPulses(builder.get(), 0, 0, dt), 0u);
    EXPECT_EQ(Builder_RepeatPulses(builder.get(), 0, kBuilderHeldForward, dt), kBuilderHeldForward) << "pressed anew";
}

TEST_F(EditingFixture, NudgeTurnsByTheRotationRuleAndNeverANoRotatePiece)
{
    CharacterInstance* c = Player(0);
    GizmoBase* g = Place(0, 0.0f, 0.0f, 1.0f);
    builder->targetGizmo[0] = g;
    builder->targetPiece[0] = &pieces[0];
    // State 20 is nudging, where the piece moves by studs and has its own rotate buttons. State
    // 21, used further down, turns it with left and right.
    builder->playerState[0] = 20;
    held = kBuilderHeldRotateRight;
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    // Angles are 16-bit with a full turn at 0x10000, so 0x4000 is a quarter turn.
    EXPECT_EQ(g->angleY, 0x4000);
    held = kBuilderHeldRotateLeft | kBuilderHeldRotateRight;
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    EXPECT_EQ(g->angleY, 0x4000) << "both together turn nothing";
    pieces[0].rotation = 3;
    // The zero in the middle lets the buttons go, so the right turn counts as a new press.
    // Rotation rule 3 still has to keep the angle as it was.
    for (uint32_t h : {kBuilderHeldRotateLeft, 0u, kBuilderHeldRotateRight}) {
        held = h;
        Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
        EXPECT_EQ(g->angleY, 0x4000);
    }
    // Rotating (state 21) with left and right together also turns nothing.
    pieces[0].rotation = 0;
    builder->playerState[0] = 21;
    held = kBuilderHeldLeft | kBuilderHeldRight;
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    EXPECT_EQ(g->angleY, 0x4000);
    // One update with nothing held comes first, so that left counts as a fresh press and pulses at
    // once. Left then takes the quarter turn off again: 0x4000 back to 0.
    held = 0;
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    held = kBuilderHeldLeft;
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    EXPECT_EQ(g->angleY, 0);
    // Forward moves one stud on z.
    builder->playerState[0] = 20;
    const float z = g->position[2];
    // Released again for the same reason: forward has to pulse on its first update and move the
    // piece by a single stud.
    held = 0;
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    held = kBuilderHeldForward;
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    EXPECT_NEAR(g->position[2], z + Builder_StudSize(), 1e-5f);
}

TEST_F(EditingFixture, CancellingANudgeRestoresAnExistingPieceAndDeletesAFreshCopy)
{
    CharacterInstance* c = Player(0);
    GizmoBase* g = Place(0, 1.0f, 0.0f, 2.0f);
    g->angleY = 0x4000;
    builder->targetGizmo[0] = g;
    builder->targetPiece[0] = &pieces[0];
    // A cancel restores from the saved position and the saved yaw, so both are given values unlike
    // the piece's own. The piece goes from x 1, z 2 and yaw 0x4000 to x 3, z 0 and yaw 0x8000.
    builder->savedPosition[0][0] = 3.0f;
    builder->targetYaw[0] = 0x8000;
    builder->playerState[0] = 20;
    // Both flags are cleared first, so that the one found set below must come from the cancel.
    builder->changed = builder->rebuildNeeded = 0;
    pressed = 0x1; // triangle
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    EXPECT_EQ(g->position[0], 3.0f);
    EXPECT_EQ(g->position[2], 0.0f);
    EXPECT_EQ(g->angleY, 0x8000);
    EXPECT_EQ(builder->changed, 1) << "a support pass is wanted";
    EXPECT_EQ(builder->playerState[0], 4) << "back to the action menu";

    // A fresh repeat copy is deleted and the player roams.
    builder->targetGizmo[0] = g;
    builder->playerState[0] = 20;
    // This command marks the target as a copy just made by repeat. It is what makes the same
    // triangle press, still set from above, delete the piece instead of restoring it.
    builder->menuCommand[0] = kCmdRepeat;
    const int32_t before = Listed();
    Builder_UpdateAdjust(builder.get(), &world, c, 0.05f);
    EXPECT_EQ(Listed(), before - 1);
    EXPECT_EQ(builder->targetGizmo[0], nullptr);
    EXPECT_EQ(builder->playerState[0], 1);
}

TEST_F(EditingFixture, CarriedYawFollowsTheRotationRule)
{
    BuilderPiece piece{};
    piece.rotation = 2; // "rotatez"
    // This rule knows two yaws half a turn apart, and the change comes at a quarter turn: 0x3FFF
    // still gives 0, and 0x4000 gives 0x8000.
    EXPECT_EQ(Builder_CarryYaw(&piece, 0x3FFF), 0);
    EXPECT_EQ(Builder_CarryYaw(&piece, 0x4000), 0x8000);
    piece.rotation = 1; // "rotatex"
    // The step of 0x0FFF does not divide the circle evenly, so the samples drift off the round
    // angles. The counter is 32 bits wide because a 16-bit one would wrap to 0 and never reach the
    // end value.
    for (uint32_t y = 0; y < 0x10000; y += 0x0FFF) {
        const uint16_t yaw = Builder_CarryYaw(&piece, static_cast<uint16_t>(y));
        EXPECT_TRUE(yaw == 0x4000 || yaw == 0xC000) << y;
    }
    piece.rotation = 0;
    // Rule 0 rounds to the nearest quarter turn, so the change comes at an eighth: 0x1FFF falls
    // back to 0 and 0x2000 goes up to 0x4000.
    EXPECT_EQ(Builder_CarryYaw(&piece, 0x1FFF), 0);
    EXPECT_EQ(Builder_CarryYaw(&piece, 0x2000), 0x4000);
    // A null piece is accepted. The result matches rounding to the nearest quarter, where 0xE000
    // goes up and wraps past 0xFFFF to 0.
    EXPECT_EQ(Builder_CarryYaw(nullptr, 0xE000), 0);
    piece.rotation = 3;
    // Rounding to quarters would give 0x8000 for this yaw, so the 0 shows that rule 3 ignores the
    // player's direction.
    EXPECT_EQ(Builder_CarryYaw(&piece, 0x7000), 0);
}

TEST_F(EditingFixture, PutDownRefusesACoupleCreatureOverTheCharacterBudget)
{
    CharacterInstance* c = Player(0);
    c->onGround = 1;
    pieces[2].character = 4;
    pieces[2].coupleCharacter = 5;
    builder->menuEntry[0] = nodes[2];
    builder->playerState[0] = 17;
    // The piece brings two characters and the budget is 16. With 15 present it would reach 17 and
    // is refused; with 14, set further down, it reaches exactly 16 and is allowed.
    builder->characterCount = 15;
    pressed = 0x2; // circle puts down
    Builder_CarryPage(builder.get(), &world, c);
    EXPECT_NE(c->typeBlock.action.id, Builder_ActionPlace());
    EXPECT_EQ(builder->tooManyCharacters, 1);
    // Sound 71 is what the tests here expect wherever an action is refused.
    EXPECT_EQ(sounds, (std::vector<int32_t>{71}));
    builder->characterCount = 14;
    Builder_CarryPage(builder.get(), &world, c);
    EXPECT_EQ(c->typeBlock.action.id, Builder_ActionPlace());
}

TEST_F(EditingFixture, CyclingWithOneUnlockedVariantIsRefused)
{
    // Pieces 0 and 1 are the two variants of their menu.
    pieces[0].menu = pieces[1].menu = 3;
    pieces[1].unlock = 7; // not in the unlock set
    uint32_t keptCycle[2];
    std::memcpy(keptCycle, gBuilderCycleMasks, sizeof keptCycle);
    // Overrides the fixture's own cycle bit for this test, so the press below uses 0x10. The
    // former masks are put back at the end.
    gBuilderCycleMasks[0] = 0x10;
    CharacterInstance* c = Player(0);
    c->onGround = 1;
    builder->menuEntry[0] = nodes[0];
    builder->playerState[0] = 17;
    pressed = 0x10;
    Builder_CarryPage(builder.get(), &world, c);
    EXPECT_EQ(sounds, (std::vector<int32_t>{71}));
    EXPECT_EQ(Rumbles(), (std::vector<int32_t>{2}));
    EXPECT_EQ(builder->menuEntry[0], nodes[0]);
    // With the second variant unlocked, the same press moves the menu entry on to it and plays
    // sound 68 instead of the refusal.
    pieces[1].unlock = 0;
    Builder_CarryPage(builder.get(), &world, c);
    EXPECT_EQ(builder->menuEntry[0], nodes[1]);
    EXPECT_EQ(sounds.back(), 68);
    std::memcpy(gBuilderCycleMasks, keptCycle, sizeof keptCycle);
}

TEST_F(EditingFixture, RaceStartCheckpointsFinishAndItsSocket)
{
    CharacterInstance* c = Player(0);
    // The flags decide what comes next after a piece is put down: the start hands over a
    // checkpoint, each checkpoint another one, and the last a finish.
    pieces[5].flags = kPieceRaceStart;
    pieces[6].flags = kPieceRaceCheckpoint;
    // The second flag makes the finish a piece that a wire can leave from, which is why an output
    // socket follows it in this test.
    pieces[7].flags = kPieceRaceFinish | kPieceWireFrom;
    pieces[4].flags = kPieceSocketOutput;
    world.builderSpecialPieces[kSpecialRaceCheckpoint] = &pieces[6];
    world.builderSpecialPieces[kSpecialRaceFinish] = &pieces[7];
    // Type 1 is the level's sockets, with the output socket's template as piece 4.
    const int32_t keptSocketType = gGizmoSocketType;
    gGizmoSocketType = 1;
    managers[1] = std::make_unique<GizmoSocketManager>();
    // Assigning the new manager destroyed the old one, so the slot must be pointed at the new one
    // before anything looks up type 1.
    slots[1].manager = managers[1].get();
    GizmoBase* socketTemplate = GizmoManager::CreateGizmo(managers[1].get(), &world, nullptr, 0, 0);
    ASSERT_NE(socketTemplate, nullptr);
    std::snprintf(socketTemplate->name, sizeof socketTemplate->name, "ConnectionOut_So");
    socketTemplate->builderClass = 0x1200;
    socketTemplate->builderPiece = &pieces[4];
    pieces[4].templateGizmo = socketTemplate;
    nodes[4]->item = socketTemplate;
    builder->menuEntry[0] = nodes[5];
    RunPlaceAlong(c);
    EXPECT_EQ(builder->obstacleGroups[0].gateCount, 1);
    EXPECT_EQ(builder->activeGroup[0], 0);
    EXPECT_EQ(builder->playerState[0], 17);
    ASSERT_NE(builder->lastPiece[0], nullptr);
    EXPECT_EQ(builder->lastPiece[0]->templateGizmo, templates[6].get()) << "a checkpoint is handed over";
    // Placing checkpoints 1 to 7 hands over another checkpoint, and placing the eighth hands over
    // the finish. With the start that makes nine gates, and the finish becomes the tenth and last.
    for (int32_t k = 1; k <= 8; ++k) {
        RunPlaceAlong(c);
        ASSERT_NE(builder->lastPiece[0], nullptr) << k;
        EXPECT_EQ(builder->lastPiece[0]->templateGizmo, templates[k < 8 ? 6 : 7].get()) << k;
    }
    EXPECT_EQ(builder->obstacleGroups[0].gateCount, 9);
    RunPlaceAlong(c); // the finish hands over its output socket
    EXPECT_EQ(builder->obstacleGroups[0].gateCount, 10);
    ASSERT_NE(builder->lastPiece[0], nullptr);
    EXPECT_EQ(builder->lastPiece[0]->templateGizmo, socketTemplate);
    // The cast proves that the piece was made by the socket manager, and gives access to the link.
    auto* socket = dynamic_cast<GizmoSocket*>(builder->lastPiece[0]);
    ASSERT_NE(socket, nullptr);
    EXPECT_NE(socket->linked, nullptr) << "linked to the finish";
    RunPlaceAlong(c); // the socket completes the race
    // 255 means that the player is not building a race. The socket is not a gate itself, but
    // placing it closes the route and returns the player to roaming.
    EXPECT_EQ(builder->activeGroup[0], 255);
    EXPECT_EQ(builder->playerState[0], 1);
    EXPECT_EQ(builder->lastPiece[0], nullptr);
    gGizmoSocketType = keptSocketType;
}

// Finishing the route early: the carried checkpoint becomes the finish, and a
// cancel then hands the checkpoint back.
TEST_F(EditingFixture, FinishingTheRouteSwapsTheCarriedCheckpointForTheFinish)
{
    CharacterInstance* c = Player(0);
    c->onGround = 1;
    pieces[5].flags = kPieceRaceStart;
    pieces[6].flags = kPieceRaceCheckpoint;
    pieces[7].flags = kPieceRaceFinish;
    world.builderSpecialPieces[kSpecialRaceCheckpoint] = &pieces[6];
    world.builderSpecialPieces[kSpecialRaceFinish] = &pieces[7];
    builder->menuEntry[0] = nodes[5];
    RunPlaceAlong(c); // the start, handing over a checkpoint
    RunPlaceAlong(c); // the first checkpoint, handing over the next
    GizmoBase* checkpoint = builder->lastPiece[0];
    ASSERT_NE(checkpoint, nullptr);
    ASSERT_EQ(checkpoint->templateGizmo, templates[6].get());
    // Taken while the checkpoint is carried. The swap deletes one gizmo and creates another, so
    // the count has to come out the same.
    const int32_t before = Listed();
    builder->menuSelection[0] = 0;
    pressed = 0x4; // square finishes
    sounds.clear();
    Builder_CarryPage(builder.get(), &world, c);
    pressed = 0;
    GizmoBase* finish = builder->lastPiece[0];
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->templateGizmo, templates[7].get());
    EXPECT_EQ(Listed(), before) << "the checkpoint went, the finish came";
    EXPECT_EQ(builder->playerState[0], 17);
    EXPECT_EQ(builder->menuEntry[0], nodes[7]);
    EXPECT_EQ(builder->routeFinishedBits & 1u, 1u);
    EXPECT_EQ(builder->raceFinishBits & 1u, 1u);
    // The start and the first checkpoint. A carried piece joins the group when it is put down, so
    // the finish in hand is not counted yet.
    EXPECT_EQ(builder->obstacleGroups[0].gateCount, 2);
    // A cancel hands the checkpoint back for the finish.
    Builder_CancelHeldPiece(builder.get(), &world, c);
    GizmoBase* back = builder->lastPiece[0];
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->templateGizmo, templates[6].get());
    // Without a finish piece the route cannot end: refused, the checkpoint stays.
    world.builderSpecialPieces[kSpecialRaceFinish] = nullptr;
    // Emptied so that the comparison below sees the sounds of this one call alone.
    sounds.clear();
    Builder_FinishRaceRoute(builder.get(), &world, c);
    EXPECT_EQ(builder->lastPiece[0], back);
    EXPECT_EQ(sounds, (std::vector<int32_t>{71}));
}

TEST_F(EditingFixture, AFourthRaceIsRefusedAndWithoutCheckpointsNoneStarts)
{
    CharacterInstance* c = Player(0);
    pieces[5].flags = kPieceRaceStart;
    builder->menuEntry[0] = nodes[5];
    // Both halves of the test compare with this count, since a refused start must not stay in the
    // list.
    const int32_t before = Listed();
    RunPlace(c);
    EXPECT_EQ(Listed(), before) << "no checkpoint piece: the start is taken back";
    EXPECT_EQ(builder->obstacleGroups[0].gateCount, 0);
    EXPECT_EQ(sounds.back(), 71);
    pieces[6].flags = kPieceRaceCheckpoint;
    world.builderSpecialPieces[kSpecialRaceCheckpoint] = &pieces[6];
    // Gives each group one gate, so that none is free for another race.
    for (BuilderObstacleGroup& group : builder->obstacleGroups) {
        group.gates[0] = Place(3, 0.0f, 0.0f, 0.0f);
        group.gateCount = 1;
    }
    RunPlace(c);
    // The three are the gates placed by the loop, one for each group. The refused start adds
    // nothing.
    EXPECT_EQ(Listed(), before + 3);
    EXPECT_EQ(sounds.back(), 71);
    EXPECT_EQ(builder->playerState[0], 1);
}

TEST_F(EditingFixture, ABasePlateReplacesTheOneOnItsCellAndPickingOneUpRemovesIt)
{
    CharacterInstance* c = Player(0);
    const uint32_t plates = gBuilderClassMasks.basePlates;
    templates[1]->builderClass = plates;
    GizmoBase* old = Place(1, 0.5f, 0.0f, 0.5f, plates);
    old->id = 0xB1A7E; // known apart from its successor, which may take its freed address
    // The row array is indexed by the cell's z and the bit by its x. The map is filled in by hand
    // because the plate was put down directly and not through a place action.
    builder->plateRows[5] = 1u << 5; // plate cell (5, 5) holds it
    builder->menuEntry[0] = nodes[1];
    // Not the old plate's own position, which is 0.5, but still inside the same cell. The
    // replacement therefore has to go by the cell and not by an exact match.
    builder->savedPosition[0][0] = builder->savedPosition[0][2] = 1.0f;
    // The player still targets the old plate. If the replacement did not clear this first, the
    // pointer would refer to a deleted gizmo.
    builder->targetGizmo[0] = old;
    RunPlace(c);
    EXPECT_EQ(builder->targetGizmo[0], nullptr) << "the old plate was forgotten before it went";
    EXPECT_EQ(Listed(), 1);
    GizmoBase* now = managers[0]->gizmos.First();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->id, uintptr_t(0xB1A7E)) << "a new plate";
    EXPECT_EQ(sounds.back(), 267);
    // The bit stays set: the old plate gave up the cell and the new one took it.
    EXPECT_EQ(builder->plateRows[5], 1u << 5);

    // Picking it up removes it and selects its template.
    builder->targetGizmo[0] = now;
    // Cleared so that the check below proves that the pick-up chose the entry again.
    builder->menuEntry[0] = nullptr;
    ASSERT_EQ(Builder_PickUpPiece(builder.get(), c, 1), 1);
    c->typeBlock.action.value = 1.0f;
    // A plate is not carried as an object. The pick-up deletes it, frees its cell, and leaves its
    // template selected for the next placement.
    EXPECT_EQ(Builder_UpdateBuildAction(builder.get(), &world, c, 1.0f), 1);
    EXPECT_EQ(Listed(), 0);
    EXPECT_EQ(builder->menuEntry[0], nodes[1]);
    EXPECT_EQ(builder->plateRows[5], 0);
}

TEST_F(EditingFixture, PickingUpAPieceCarriesItAndACopyOnlySelectsItsTemplate)
{
    CharacterInstance* c = Player(0);
    GizmoBase* g = Place(2, 0.0f, 0.0f, 1.0f);
    builder->targetGizmo[0] = g;
    // Mode 3 takes a copy: the piece stays visible where it is and nothing is held, but its
    // template becomes the menu entry. Mode 1, further down, takes the piece itself.
    Builder_PickUpPiece(builder.get(), c, 3);
    c->typeBlock.action.value = 1.0f;
    EXPECT_EQ(Builder_UpdateBuildAction(builder.get(), &world, c, 1.0f), 0);
    EXPECT_EQ(builder->menuEntry[0], nodes[2]);
    EXPECT_EQ(builder->lastPiece[0], nullptr);
    EXPECT_TRUE(g->flags & kGizmoVisible);
    builder->targetGizmo[0] = g;
    Builder_PickUpPiece(builder.get(), c, 1);
    c->typeBlock.action.value = 1.0f;
    Builder_UpdateBuildAction(builder.get(), &world, c, 1.0f);
    EXPECT_EQ(builder->lastPiece[0], g);
    EXPECT_FALSE(g->flags & kGizmoVisible) << "hidden while carried";
    EXPECT_EQ(builder->playerState[0], 17);
}

TEST_F(EditingFixture, RepeatRespectsTheCharacterAndAgeLineBudgets)
{
    CharacterInstance* c = Player(0);
    GizmoBase* g = Place(3, 0.0f, 0.0f, 1.0f);
    templates[3]->builderPiece = &pieces[3];
    pieces[3].character = 2;
    builder->targetGizmo[0] = g;
    // The budget of 16 is already used up, so a copy that brings even one character is refused.
    builder->characterCount = 16;
    EXPECT_EQ(Builder_RepeatPiece(builder.get(), &world, c), 0);
    EXPECT_EQ(builder->tooManyCharacters, 1);
    // The warning shows once.
    Builder_UpdatePlayer(builder.get(), c, 0.01f);
    EXPECT_STREQ(builder->hintMessage, "BUILDER_HINT_AIWARNING");
    // Cleared by hand to see whether the next update raises the warning again. It must not,
    // although the count is still at the limit.
    builder->hintMessage = nullptr;
    Builder_UpdatePlayer(builder.get(), c, 0.01f);
    EXPECT_EQ(builder->hintMessage, nullptr);

    // With -1 the piece brings no character, so the full character budget no longer stands in its
    // way.
    pieces[3].character = -1;
    std::strcpy(pieces[3].name, "AgeLineWall");
    // Under the name set above, the piece counts against the limit on age lines. Four is full and
    // refused; three leaves room for one more.
    builder->ageLineCount = 4;
    EXPECT_EQ(Builder_RepeatPiece(builder.get(), &world, c), 0);
    EXPECT_EQ(builder->ageLineFull, 1);
    builder->ageLineCount = 3;
    const int32_t before = Listed();
    EXPECT_EQ(Builder_RepeatPiece(builder.get(), &world, c), 1);
    EXPECT_EQ(Listed(), before + 1);
    EXPECT_EQ(builder->playerState[0], 20);
    // The command is kept with the new copy so that a later cancel knows to delete it, as the
    // nudge test above shows.
    EXPECT_EQ(builder->menuCommand[0], kCmdRepeat);
    EXPECT_NE(builder->targetGizmo[0], g);
}

TEST_F(EditingFixture, DeletingARaceGroupRemovesItsGatesAndReleasesItsBuilder)
{
    // The second group is used, so that code working on the first one by mistake would fail.
    BuilderObstacleGroup& group = builder->obstacleGroups[1];
    for (int32_t k = 0; k < 3; ++k)
        group.gates[k] = Place(k, 0.0f, 0.0f, static_cast<float>(k));
    group.gateCount = 3;
    builder->activeGroup[0] = 1;
    // The other player hovers over one of the gates. The delete has to clear this pointer as well,
    // or it would refer to a gizmo that is gone.
    builder->hoverGizmo[1] = group.gates[2];
    Builder_DeleteGroup(builder.get(), &world, &group);
    EXPECT_EQ(Listed(), 0);
    EXPECT_EQ(group.gateCount, 0);
    EXPECT_EQ(builder->activeGroup[0], 255);
    EXPECT_EQ(builder->hoverGizmo[1], nullptr);
    // A null group is accepted and changes nothing that the test looks at.
    Builder_DeleteGroup(builder.get(), &world, nullptr);
}

TEST_F(EditingFixture, ForgettingAGizmoAPlayerPushesKeepsThePush)
{
    CharacterInstance* who = Player(0);
    // Builder_ForgetGizmo gets no character as an argument, so the player is entered in the global
    // slots.
    PlayerSlots[0] = who;
    GizmoBase* g = Place(0, 0.0f, 0.0f, 1.0f);
    builder->targetGizmo[0] = g;
    builder->lastPiece[0] = g;
    builder->playerState[0] = 20;
    // The push is started after the other fields are set. Forgetting the gizmo clears the pointers
    // and returns the player to roaming, but it must not replace an action that is already
    // playing.
    Builder_SetCharacterAction(who, Builder_ActionPushWall());
    Builder_ForgetGizmo(builder.get(), &world, g);
    EXPECT_EQ(builder->targetGizmo[0], nullptr);
    EXPECT_EQ(builder->lastPiece[0], nullptr);
    EXPECT_EQ(builder->playerState[0], 1);
    EXPECT_EQ(who->typeBlock.action.id, Builder_ActionPushWall());
    Builder_ForgetGizmo(builder.get(), &world, nullptr);
}

} // namespace

namespace {

TEST_F(EditingFixture, TheTerrainSeesTheBasePlateOccupancy)
{
    const float B = Builder_BasePlateSize();
    // The world origin lies at the corner of cell (5, 5). An x of 0.5 plates therefore falls in
    // column 5 and a z of 1.5 plates in row 6, which is the cell marked below. The second point is
    // one column further, where the bit is clear.
    const float onPlate[3] = {0.5f * B, 0.0f, 1.5f * B}, beside[3] = {1.5f * B, 0.0f, 1.5f * B};
    builder->plateRows[6] = 1u << 5; // plate cell (5, 6)
    EXPECT_EQ(Builder_HasBasePlateAt(onPlate), 1);
    EXPECT_EQ(Builder_HasBasePlateAt(beside), 0);
    // This x would be column 5 - 100 = -95, for which there is no bit, so the range has to be
    // checked before the row is read.
    const float far[3] = {-100.0f * B, 0.0f, 0.0f};
    EXPECT_EQ(Builder_HasBasePlateAt(far), 0) << "outside the plate grid";
}

} // namespace

namespace {

// Two players through the builder's frame: player 1 points at a piece, picks
// it up at the pick-up key frame, carries it and puts it down at the place
// key frame; player 2 roams beside and never takes the held piece. The draw
// pass shows the carried piece's ghost and footprint.
TEST_F(EditingFixture, PickUpCarryAndPutDownThroughTheFrame)
{
    static CharacterInstance* who[2];
    who[0] = Player(0);
    who[1] = Player(1);
    buildertest::StudMarkersDrawn markers;
    // The ghost is static and outlives a test, so it is emptied here. Otherwise the count checked
    // after drawing could come from earlier work.
    BuilderPieceManager::ghost = {};
    // The frame and world updates take no characters as arguments, so both players are entered in
    // the global slots.
    PlayerSlots[0] = who[0];
    PlayerSlots[1] = who[1];
    // Player 1's definition keys its playing animation at frames 9 and 15 of
    // 30 a second: the pick-up at 0.3 s, the put-down at 0.5 s.
    charsys::test::CharWorld anims;
    // The number has to match the action of the entry added below, or the key frames would not
    // belong to the animation that is playing.
    who[0]->animation.current = 7;
    CharAnimEntry* playing = anims.Add({.action = 7, .exitFrame = 30, .fps = 30});
    playing->loaded = 1;
    EdClassRecord gameDataClass{};
    gCharSysGlobals->entryGameDataClass = &gameDataClass;
    GameAnimData keys;
    keys.keyFrames[0] = 9;
    keys.keyFrames[1] = 15;
    playing->gameData.classRecord = &gameDataClass;
    playing->gameData.object = &keys;
    CharRecord record;
    record.definition = &anims.definition;
    who[0]->record = &record;
    // Checks the set-up itself: frame 15 at 30 a second is 0.5 s. If this failed, the frame counts
    // further down would mean nothing.
    ASSERT_FLOAT_EQ(Builder_KeyFrameTime(who[0], 1), 0.5f);
    LevelRecord level;
    level.flags2 = kLevel2BuiltByBuilder;
    world.level = &level;
    builder->levelRunning = 1;
    for (CharacterInstance* c : who)
        c->onGround = 1;
    who[1]->position[0] = 0.3f; // beside player 1, facing the same way

    GizmoBase* piece = Place(2, 0.0f, 0.0f, 0.3f);
    const float dt = 0.1f;
    // One whole frame in order: the builder's frame and world updates, both players' updates, then
    // the draw. The press is cleared at the end and the pad word is rewritten on each call, so an
    // input lasts for one frame.
    auto frame = [&](uint8_t presses0, uint32_t pressed0) {
        pressed = pressed0;
        who[0]->builderPresses = presses0;
        Builder_FrameUpdate(builder.get(), &world, dt);
        Builder_WorldUpdate(builder.get(), &world, dt);
        for (CharacterInstance* c : who)
            Builder_UpdatePlayer(builder.get(), c, dt);
        Builder_Draw(builder.get(), &world);
        who[0]->builderPresses = 0;
    };
    // A frame without input comes first, because the circle press needs a target that has already
    // been found.
    frame(0, 0);
    ASSERT_EQ(builder->targetGizmo[0], piece) << "the piece in front is the target";
    EXPECT_EQ(builder->targetGizmo[1], nullptr) << "player 2 does not share the target";
    frame(kBuilderPressCircle, 0);
    EXPECT_EQ(Builder_CurrentAction(who[0]), Builder_ActionPlace());
    EXPECT_TRUE(piece->flags & kGizmoVisible) << "taken only at the key frame";
    // Twelve frames make 1.2 s, longer than the animation's 30 frames at 30 a second. The loop
    // normally ends early, at the pick-up key frame.
    for (int32_t i = 0; i < 12 && builder->lastPiece[0] != piece; ++i)
        frame(0, 0);
    ASSERT_EQ(builder->lastPiece[0], piece);
    EXPECT_FALSE(piece->flags & kGizmoVisible);
    // Holding the piece is not yet the end of it: the action plays on to its last frame before the
    // carrying state is checked.
    for (int32_t i = 0; i < 12 && Builder_CurrentAction(who[0]) == Builder_ActionPlace(); ++i)
        frame(0, 0);
    EXPECT_EQ(builder->playerState[0], 17) << "carrying";
    EXPECT_EQ(builder->targetGizmo[1], nullptr) << "a held piece is nobody's target";

    // Walk on with it, then put it down.
    who[0]->position[2] = 1.0f;
    frame(0, 0);
    EXPECT_GT(BuilderPieceManager::ghost.count, 0) << "the carried piece's ghost is drawn";
    EXPECT_FALSE(markers.Draws().empty()) << "and its footprint";
    frame(0, 0x2);
    EXPECT_EQ(Builder_CurrentAction(who[0]), Builder_ActionPlace());
    // Copied now because the spot is fixed at the press. The piece has to land exactly there,
    // several frames later.
    const float spot[3] = {builder->savedPosition[0][0], builder->savedPosition[0][1], builder->savedPosition[0][2]};
    EXPECT_GT(spot[2], 1.0f) << "in front of the character";
    // Four frames bring the action to about 0.4 s, still before the put-down key at 0.5 s, so the
    // piece must still be held.
    for (int32_t i = 0; i < 4; ++i)
        frame(0, 0);
    EXPECT_NE(builder->lastPiece[0], nullptr) << "not yet placed before the key frame";
    for (int32_t i = 0; i < 12 && builder->playerState[0] != 1; ++i)
        frame(0, 0);
    EXPECT_EQ(builder->playerState[0], 1);
    EXPECT_EQ(builder->lastPiece[0], nullptr);
    EXPECT_TRUE(piece->flags & kGizmoVisible);
    EXPECT_NEAR(piece->position[0], spot[0], 1e-5f);
    EXPECT_NEAR(piece->position[2], spot[2], 1e-5f);
    EXPECT_EQ(builder->changed, 0) << "the support pass has run";
    // The record and the key data are locals of this test, while the player belongs to the fixture
    // and the entry to an object that is destroyed after the key data. Both links are cut before
    // the locals go.
    who[0]->record = nullptr;
    playing->gameData = {};
}

} // namespace
