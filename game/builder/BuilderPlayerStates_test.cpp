/*
 * Checks the player states through their public functions: what a state change drops, how states
 * map to class and busy, what the page openers store, which animation and velocity follow from the
 * stick, and how a refusal jolts the camera. The tests take a player from the level fixture, set
 * the editor's fields by hand, call a function and read back the editor, the character or the
 * recorded sounds and rumbles. Save system, split screen and cameras are globals, so tests put
 * local objects in their place and restore the former ones. Pointers to locals hung on a character
 * are cleared before the locals end.
 */
#include "game/builder/BuilderPlayerStates.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "game/controls/GamePads.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/characters/AnimationNames.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/camera/GameCamera.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysavecore.h"
#include "tools/testmain/TestSupport.h"

#include <memory>
#include <utility>

namespace {

// A save core with the first game slot chosen: the device a level is saved to.
struct ChosenSlot {
    // Initialised before the constructor body runs, so it still sees the core that was installed
    // earlier.
    RySaveSystem::RySaveCore* kept = RySave.core;
    std::unique_ptr<RySaveSystem::RySaveCore> core{RySaveCoreCreate()};
    ChosenSlot()
    {
        RySave.core = core.get();
        RySave.readIndex = RySave.writeIndex = 0;
        core->selectedSlot = 0;
    }
    ~ChosenSlot()
    {
        core.reset();
        // The earlier core goes back after the local one is destroyed, so no pointer to the
        // destroyed core stays behind.
        RySave.core = kept;
    }
};

} // namespace

namespace {

using StatesFixture = BuilderLevelFixture;

// Runs player 1 through the states 1 to 24 and expects only 7 and 16 to drop the target, the
// piece, the hover and its fade.
TEST_F(StatesFixture, OnlyTheOptionsAndPlayMenusDropTargetAndHover)
{
    CharacterInstance* c = Player(1);
    GizmoBase* g = Place(0, 0.0f, 0.0f, 0.0f);
    for (int32_t state = 1; state <= 24; ++state) {
        // Filled again in each round, because a state that drops them would leave nothing for the
        // next one to keep.
        builder->targetGizmo[1] = builder->hoverGizmo[1] = g;
        builder->targetPiece[1] = &pieces[0];
        builder->hoverFade[1][0] = builder->hoverFade[1][1] = 0.5f;
        // Both players' bits are set, so that 0x1 afterwards shows that only player 1's bit was
        // cleared.
        builder->menuOpenBits = 0x3;
        Builder_SetPlayerState(builder.get(), c, state);
        EXPECT_EQ(builder->playerState[1], state);
        const bool drops = state == 7 || state == 16;
        EXPECT_EQ(builder->targetGizmo[1] == nullptr, drops) << state;
        EXPECT_EQ(builder->hoverGizmo[1] == nullptr, drops) << state;
        EXPECT_EQ(builder->targetPiece[1] == nullptr, drops) << state;
        EXPECT_EQ(builder->hoverFade[1][1], drops ? 0.0f : 0.5f) << state;
        EXPECT_EQ(builder->menuOpenBits, 0x1) << "the player's opening bit goes";
        // The mask covers both use bits: 0x800 has to be gone and 0x1000 set.
        EXPECT_EQ(c->typeBlock.action.flags & 0x1800u, 0x1000u);
    }
    // Null characters and slots other than 0 and 1 change nothing.
    Builder_SetPlayerState(builder.get(), nullptr, 5);
    c->playerIndex = 2;
    Builder_SetPlayerState(builder.get(), c, 5);
    // Player 0 was never touched, and player 1 keeps 24 from the last round of the loop.
    EXPECT_EQ(builder->playerState[0], 1);
    EXPECT_EQ(builder->playerState[1], 24);
}

// The rows pair a state, mode and tutorial flag with the class and busy answers. State 8 shows the
// difference best: class 2 and busy in mode 1, both 0 in mode 0, and class 0 but still busy under
// a tutorial.
TEST_F(StatesFixture, StateClassAndBusy)
{
    CharacterInstance* c = Player(0);
    struct Case {
        int32_t state, mode, tutorial, expectedClass, expectedBusy;
    } cases[] = {
        {8, 1, 0, 2, 1},  {13, 1, 0, 2, 1}, {7, 1, 0, 0, 1},  {2, 1, 0, 0, 1},  {1, 1, 0, 1, 0},
        {20, 1, 0, 0, 1}, {19, 1, 0, 0, 1}, {22, 1, 0, 0, 1}, {17, 1, 0, 0, 0}, {23, 1, 0, 0, 0},
        {8, 0, 0, 0, 0},  {1, 0, 0, 1, 0},  {1, 1, 1, 0, 0},  {8, 1, 1, 0, 1},
    };
    for (const Case& k : cases) {
        builder->playerState[0] = static_cast<uint8_t>(k.state);
        gBuilderMode = k.mode;
        builder->tutorialActive = static_cast<uint8_t>(k.tutorial);
        EXPECT_EQ(Builder_PlayerStateClass(builder.get(), c), k.expectedClass) << k.state << " " << k.mode;
        EXPECT_EQ(Builder_IsPlayerBusy(builder.get(), c), k.expectedBusy) << k.state << " " << k.mode;
    }
    // Holding a piece is busy only while pointing at a target.
    gBuilderMode = 1;
    // The last row left the tutorial on, which would turn the class of the non-player character
    // below into 0.
    builder->tutorialActive = 0;
    builder->playerState[0] = 17;
    c->typeBlock.action.id = static_cast<int16_t>(Builder_ActionTarget());
    EXPECT_EQ(Builder_IsPlayerBusy(builder.get(), c), 1);
    // The same state with the place action is not busy, so it was the target action that counted
    // above.
    c->typeBlock.action.id = static_cast<int16_t>(Builder_ActionPlace());
    EXPECT_EQ(Builder_IsPlayerBusy(builder.get(), c), 0);
    // A character that is no player is roaming for the player-slot code.
    auto other = std::make_unique<CharacterInstance>();
    other->playerIndex = -1;
    EXPECT_EQ(Builder_PlayerStateClass(builder.get(), other.get()), 1);
    EXPECT_EQ(Builder_IsPlayerBusy(builder.get(), other.get()), 0);
}

TEST_F(StatesFixture, OptionsWheelLeavesOutSaveWhenSavingIsNotPossible)
{
    // A free save system with a device: the level can be saved.
    ChosenSlot device;
    FrameworkSave* const keptSave = gFrameworkSave;
    FrameworkSave saveSystem;
    gFrameworkSave = &saveSystem;
    CharacterInstance* c = Player(0);
    PlayerPadFor pad;
    // The opener's rumble goes to the character's pad, and the test reads it back below.
    pad.Give(c);
    Builder_OpenOptionsMenu(builder.get(), c, 0, 69);
    EXPECT_EQ(builder->playerState[0], 7);
    EXPECT_EQ(builder->menuCount[0], 9);
    EXPECT_EQ(builder->layoutDirty, 1) << "opening the options owes an undo snapshot";
    EXPECT_EQ(builder->menuOpenBits, 0x1);
    EXPECT_EQ(sounds, (std::vector<int32_t>{69}));
    EXPECT_EQ(Rumbles(), (std::vector<int32_t>{2}));
    builder->tutorialActive = 1; // an unfinished tutorial cannot be saved
    Builder_OpenOptionsMenu(builder.get(), c, 0, -1);
    EXPECT_EQ(builder->menuCount[0], 8);
    bool save = false;
    // Each entry takes three bytes with the command first, so stepping by 3 looks at the commands
    // alone. Command 19 is the save entry.
    for (int32_t i = 0; i < builder->menuCount[0]; ++i)
        save |= builder->menuLayout[0][3 * i] == 19;
    EXPECT_FALSE(save);
    // The size is still 1 from the first opening, so the second one added nothing.
    EXPECT_EQ(sounds.size(), 1u) << "no sound and no rumble for sound -1";
    EXPECT_EQ(Rumbles().size(), 1u);
    gFrameworkSave = keptSave;
}

TEST_F(StatesFixture, ListPageRemembersItsCursorPerPage)
{
    CharacterInstance* c = Player(0);
    int32_t entry = 0;
    // A cursor is stored only while the player has a copy entry; any non-null pointer will do
    // here.
    builder->copyEntry[0] = &entry;
    Builder_OpenListPage(builder.get(), c, 20, 10, 7, 3, 69);
    EXPECT_EQ(builder->playerState[0], 2);
    EXPECT_EQ(builder->pageCursor[0], 7);
    EXPECT_EQ(builder->paletteMenu[0], 3);
    // A cursor of -1 stores nothing. The remembered 7 does not fit 5 entries, so the page opens at
    // 0, but the history still holds 7 and the next opening with 10 entries returns to it.
    Builder_OpenListPage(builder.get(), c, 20, 5, -1, 3, 69);
    EXPECT_EQ(builder->pageCursor[0], 0) << "a remembered cursor past the count starts at 0";
    Builder_OpenListPage(builder.get(), c, 20, 10, -1, 3, 69);
    EXPECT_EQ(builder->pageCursor[0], 7);
    // A full history takes no new page.
    for (int32_t id = 100; id < 130; ++id)
        Builder_OpenListPage(builder.get(), c, id, 10, 4, 3, 69);
    EXPECT_EQ(builder->historyCount[0], kBuilderHistory);
    // Page 129 came when the history was already full, so its cursor 4 was not kept and it opens
    // at 0.
    Builder_OpenListPage(builder.get(), c, 129, 10, -1, 3, 69);
    EXPECT_EQ(builder->pageCursor[0], 0);
}

TEST_F(StatesFixture, LayerPageCursorFollowsTheRecordsLayer)
{
    CharacterInstance* c = Player(0);
    // Two entries with the commands 5 and 9; the cursor on entry 1 makes 9 the command that is
    // passed on.
    const uint8_t from[] = {5, 255, 1, 9, 255, 1};
    builder->menuLayout[0] = from;
    builder->menuCount[0] = 2;
    builder->pageCursor[0] = 1;
    builder->playerState[0] = 7;
    BuilderLevelRecord record;
    record.sessionOption = 4; // lava: command 78, the fifth entry
    Builder_OpenLayerPage(builder.get(), c, from, &record);
    EXPECT_EQ(builder->playerState[0], 9);
    EXPECT_EQ(builder->menuCommand[0], 9);
    EXPECT_EQ(builder->returnState[0], 7);
    EXPECT_EQ(builder->pageCursor[0], 4);
    EXPECT_EQ(builder->menuCount[0], 5);
    // Opens the page from itself: the cursor still stands on row 4, which holds command 78.
    // Without a record the new cursor is 0.
    Builder_OpenLayerPage(builder.get(), c, builder->menuLayout[0], nullptr);
    EXPECT_EQ(builder->pageCursor[0], 0);
    EXPECT_EQ(builder->menuCommand[0], 78) << "the command under the cursor of the page it came from";
    // A cursor past the page it is opened from reads nothing.
    builder->menuCount[0] = 2;
    builder->pageCursor[0] = 4;
    builder->menuCommand[0] = 0;
    Builder_OpenLayerPage(builder.get(), c, from, nullptr);
    // Entry 4 lies past the count of 2, so the command keeps the 0 set just before.
    EXPECT_EQ(builder->menuCommand[0], 0);
}

TEST_F(StatesFixture, AnimationFollowsTheStickAndTheCarry)
{
    // The game's animation names; the character's definition has every
    // builder role's animation loaded.
    struct Names {
        Names() { AnimationNames_Install(); }
        ~Names() { CharAnim_SetActionNameTables(nullptr, 0, nullptr); }
    } names;
    const auto id = [](const char* name) { return CharAnim_FindActionByName(name); };
    const int32_t idle = id("idle"), tiptoe = id("tiptoe"), walk = id("walk"), run = id("run");
    const int32_t carryIdle = id("supercarry_idle"), carryWalk = id("supercarry_walk");
    // Stops the test at once if a role has no animation, as every later comparison depends on
    // these ids.
    for (int32_t role = 0; role < kBuilderAnimCount; ++role)
        ASSERT_GE(Builder_AnimId(role), 0) << "role " << role;
    EXPECT_EQ(Builder_AnimId(kBuilderAnimStand), idle);
    EXPECT_EQ(Builder_AnimId(kBuilderAnimPickUp), id("supercarry_pickup"));
    EXPECT_EQ(Builder_AnimId(kBuilderAnimPutDown), id("supercarry_putdown"));
    EXPECT_EQ(Builder_AnimId(kBuilderAnimCount), -1);
    charsys::test::CharWorld anims;
    // A role without a loaded animation would fall through to the next faster one and blur the
    // thresholds tested below.
    for (int32_t role = 0; role < kBuilderAnimCount; ++role)
        anims.Add({.action = Builder_AnimId(role)})->loaded = 1;
    CharRecord record;
    record.definition = &anims.definition;
    // The character's definition walks at 1, 3 and 5; its pad's stick is the test's.
    CharacterParams params;
    params.tiptoeSpeed = 1.0f;
    params.walkSpeed = 3.0f;
    params.runSpeed = 5.0f;
    CharListEntry entry;
    entry.params = &params;
    GamePadState pad;
    // A reference into the pad, so each assignment below is what the next update reads.
    float& stick = pad.stickMagnitude;
    CharacterInstance* c = Player(0);
    c->record = &record;
    // Also a reference: it shows the action's current animation after each update without being
    // read again.
    const int16_t& played = c->typeBlock.action.animation;
    c->entry = &entry;
    c->typeBlock.control = &pad;
    builder->playerState[0] = 0;
    Builder_UpdatePlayerAnim(builder.get(), c);
    EXPECT_EQ(builder->playerState[0], 1) << "an unset state becomes roaming";
    // A builder action ends when the player roams.
    c->typeBlock.action.id = static_cast<int16_t>(Builder_ActionPlace());
    Builder_UpdatePlayerAnim(builder.get(), c);
    EXPECT_EQ(c->typeBlock.action.id, -1);

    builder->playerState[0] = 20;
    // With speeds 1, 3 and 5 the changes lie at 2 and 4. The builder's walk role plays the game's
    // tiptoe and its jog role the game's walk, so 2.0 gives tiptoe, 2.5 and 4.0 walk and 4.5 run.
    for (auto [m, anim] : {std::pair{0.0f, idle}, {2.0f, tiptoe}, {2.5f, walk}, {4.0f, walk}, {4.5f, run}}) {
        stick = m;
        Builder_UpdatePlayerAnim(builder.get(), c);
        EXPECT_EQ(c->typeBlock.action.id, Builder_ActionBuilder());
        EXPECT_EQ(played, anim) << "stick " << m << " (halfway between walk and jog still walks)";
    }
    // The "Builder" action from the loop is still running, which the carrying branch needs in
    // order to choose an animation.
    builder->playerState[0] = 17;
    stick = 1.0f;
    Builder_UpdatePlayerAnim(builder.get(), c);
    EXPECT_EQ(played, carryWalk);
    stick = 0.0f;
    Builder_UpdatePlayerAnim(builder.get(), c);
    EXPECT_EQ(played, carryIdle);
    // Entry, record and pad are locals of this test, so the character lets go of them before they
    // end.
    c->entry = nullptr;
    c->record = nullptr;
    c->typeBlock.control = nullptr;
}

TEST_F(StatesFixture, PickUpTurnsToThePieceAndHoldsIt)
{
    CharacterInstance* c = Player(0);
    EXPECT_EQ(Builder_PickUpPiece(builder.get(), c, 0), 0);
    // The piece lies at z -2, behind the player, which makes the expected yaw half a turn: 0x8000
    // of 65536.
    GizmoBase* g = Place(0, 0.0f, 0.0f, -2.0f);
    g->angleY = 0x1234;
    builder->targetGizmo[0] = g;
    EXPECT_EQ(Builder_PickUpPiece(builder.get(), c, 3), 1);
    EXPECT_EQ(builder->playerState[0], 17);
    EXPECT_EQ(c->typeBlock.action.id, Builder_ActionPlace());
    EXPECT_EQ(c->typeBlock.action.mode, 3);
    EXPECT_NE(c->typeBlock.action.flags & 0x200u, 0u);
    EXPECT_EQ(c->targetYaw, 0x8000) << "straight behind";
    // The action's velocity field holds the pivot's z here, not a speed.
    EXPECT_EQ(c->typeBlock.action.velocityZ, -2.0f);
    EXPECT_EQ(c->typeBlock.action.angles[0], 0x1234);
    EXPECT_EQ(builder->adjustValue[0], 0.0f);

    // The game's no-turn flag: a character whose facing is locked keeps its yaw.
    c->targetYaw = 0x0100;
    c->facingLock = 1;
    EXPECT_EQ(Builder_PickUpPiece(builder.get(), c, 3), 1);
    EXPECT_EQ(c->targetYaw, 0x0100);
    c->facingLock = 0;
}

TEST_F(StatesFixture, ActionHandlerMovesAlongTheHeading)
{
    CharacterInstance* c = Player(0);
    CharacterParams params;
    params.tiptoeSpeed = 1.0f;
    params.walkSpeed = 2.0f;
    params.runSpeed = 4.0f;
    CharListEntry entry;
    entry.params = &params;
    c->entry = &entry;
    // An old velocity that has to disappear even when the handler is called with speed 0.
    c->desiredVelocity[0] = 9.0f;
    EXPECT_EQ(Builder_ActionHandler(c, 0x4000, nullptr, 0.0f, nullptr), 1u);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    EXPECT_EQ(Builder_ActionHandler(c, 0x4000, nullptr, 3.0f, nullptr), 1u);
    // Yaw 0x4000 is a quarter turn, so the whole speed goes along x. The result is the 3.0 passed
    // in and none of the definition's 1, 2 or 4, because no animation is playing.
    EXPECT_NEAR(c->desiredVelocity[0], 3.0f, 1e-5f);
    EXPECT_NEAR(c->desiredVelocity[2], 0.0f, 1e-5f);
    // Carrying: the carry walk's speed (here none, so the run speed) along the target yaw.
    builder->playerState[0] = 17;
    c->targetYaw = 0;
    EXPECT_EQ(Builder_ActionHandler(c, 0x4000, nullptr, 3.0f, nullptr), 1u);
    // The target yaw 0 points along z and the run speed is 4. The yaw 0x4000 and the speed 3
    // passed in are not used while carrying.
    EXPECT_NEAR(c->desiredVelocity[2], 4.0f, 1e-5f);
    // In substate 2 a carrying character stands still, even with a speed passed in.
    c->typeBlock.action.subState = 2;
    Builder_ActionHandler(c, 0x4000, nullptr, 3.0f, nullptr);
    EXPECT_EQ(c->desiredVelocity[2], 0.0f);
    c->entry = nullptr;
}

// A page opens over the character's head in its player's view; without a
// view for the player, at the screen's centre.
TEST_F(StatesFixture, PagesOpenOverTheCharactersHeadInItsView)
{
    VirtualSplitScreen* const keptScreen = Framework_GetSplitScreen();
    auto screen = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(screen.get());
    screen->viewCount = 2;
    VirtualSplitScreen_AddPlayer(screen.get(), 1, 0, 0);
    SplitScreenView* view = VirtualSplitScreen_GetSlotView(screen.get(), 0);
    ASSERT_NE(view, nullptr);
    // With an identity projection the screen point equals the world point, so the expected height
    // is simply 2 plus the entry's top of 0.75.
    RyMtxSetIdentity(view->projection);
    Framework_SetSplitScreen(screen.get());
    CharListEntry entry;
    entry.top = 0.75f;
    CharacterInstance* c = Player(1);
    c->entry = &entry;
    c->position[0] = 1.0f;
    c->position[1] = 2.0f;
    c->position[2] = 3.0f;
    Builder_EnterPage(builder.get(), c, 1, kBuilderStatePalette, nullptr);
    EXPECT_FLOAT_EQ(builder->menuAnchor[1][0], 1.0f);
    EXPECT_FLOAT_EQ(builder->menuAnchor[1][1], 2.75f);
    EXPECT_FLOAT_EQ(builder->menuAnchor[1][2], 3.0f);
    // Player 0 has no view: the centre.
    CharacterInstance* other = Player(0);
    other->position[0] = 5.0f;
    // A value that differs from the centre, so the 0 below shows that the anchor was really
    // written.
    builder->menuAnchor[0][0] = 9.0f;
    Builder_EnterPage(builder.get(), other, 0, kBuilderStatePalette, nullptr);
    EXPECT_FLOAT_EQ(builder->menuAnchor[0][0], 0.0f);
    c->entry = nullptr;
    Framework_SetSplitScreen(keptScreen);
}

// The options wheel leaves out its save entry while the level cannot be saved.
TEST_F(StatesFixture, TheOptionsWheelOffersSavingOnlyWhenTheLevelCanBeSaved)
{
    ChosenSlot device;
    FrameworkSave* const keptSave = gFrameworkSave;
    const int32_t keptLock = gBuilderSaveLock;
    FrameworkSave save;
    CharacterInstance* c = Player(0);
    // Nine entries mean that the save command is on the wheel, eight that it is left out. The rows
    // change one condition or a small group: mode, save system, flags, tutorial, lock and chosen
    // slot.
    struct Case {
        int32_t mode;
        FrameworkSave* system;
        uint32_t flags;
        uint8_t tutorial, complete;
        int32_t lock;
        int32_t entries;
        int32_t slot = 0; // the game slot chosen on the core, -1 none
    } cases[] = {
        {1, &save, 0, 0, 0, 0, 9},
        {1, nullptr, 0, 0, 0, 0, 8},
        // The device pages' flag: the core with its chosen slot is the device.
        {1, &save, FrameworkSave::kNoDevice, 0, 0, 0, 9},
        {1, &save, 0, 0, 0, 0, 8, -1},
        {1, &save, FrameworkSave::kSavingOff, 0, 0, 0, 8},
        {1, &save, 0, 1, 0, 0, 8},
        {1, &save, 0, 1, 1, 0, 9},
        {1, nullptr, 0, 1, 0, 1, 9}, // the lock lets the save entry show
        {0, nullptr, 0, 0, 0, 0, 9}, // outside a session nothing stops it
    };
    for (const Case& k : cases) {
        gBuilderMode = k.mode;
        // Set in each round, since one row takes the slot away and the rows after it need it back.
        device.core->selectedSlot = k.slot;
        gFrameworkSave = k.system;
        save.saveFlags = k.flags;
        builder->tutorialActive = k.tutorial;
        builder->tutorialComplete = k.complete;
        gBuilderSaveLock = k.lock;
        Builder_OpenOptionsMenu(builder.get(), c, 0, -1);
        EXPECT_EQ(builder->menuCount[0], k.entries) << k.mode << " " << k.flags << " " << int(k.tutorial) << " " << k.slot;
    }
    // The editor and both globals are put back after the loop; the save system has to be, because
    // it is a local of this test.
    builder->tutorialActive = 0;
    gFrameworkSave = keptSave;
    gBuilderSaveLock = keptLock;
}

// A refusal jolts the player's game camera by 0.2, its sign from the random word.
TEST_F(StatesFixture, ARefusalJoltsTheGameCameraWithTheRandomWordsSign)
{
    ry::test::KeptGlobals keep;
    GameCamera camera{};
    // With no main camera, the jolt is expected on the default one, which is the local camera.
    keep(gGameCamMain, nullptr);
    keep(gGameCamDefault, &camera);
    for (const auto& [word, negative] : {std::pair{40000, false}, std::pair{100, true}}) {
        NextRandomDraw(word);
        // Cleared for each word, because both rounds expect the same amplitude and the second
        // would otherwise pass on the first one's value.
        camera = GameCamera{};
        Builder_Refuse(Player(0), false);
        EXPECT_FLOAT_EQ(camera.joltAmplitude, 0.2f) << word;
        EXPECT_EQ(camera.joltSign, negative) << word;
    }
}

} // namespace
