#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/CameraUpdate.h"
#include "game/camera/SockRules.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterContacts.h"
#include "game/chartypes/CharRecords.h"
#include "game/combat/Detonators.h"
#include "game/gizmos/GizmoBase.h"
#include "game/builder/BuilderModes.h"
#include "game/front-end/AreaLoading.h"
#include "game/hud/GameTimers.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/extras/Extras.h"
#include "game/basics/GameRandom.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/ActionBlock.h"
#include "game/controls/GamePads.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/rycore/rypad.h"

#include <memory>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

// The cameras' own neighbours read the players from the player slots.
class CameraPlayersTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gGameCamNeighbours, GameCamNeighbours_Defaults());
    }
    CharacterInstance* Player(int32_t slot)
    {
        CharacterInstance* c = Take();
        c->playerIndex = static_cast<int8_t>(slot);
        c->stateFlags |= kCharPlayerControlled | kCharActive;
        PlayerSlots[slot] = c;
        return c;
    }
};

TEST_F(CameraPlayersTest, TheCamerasSeeThePlayersCharactersWhereTheyStandAndMove)
{
    EXPECT_EQ(GameCamN_PlayerCount(), 0);
    CamPlayer p;
    EXPECT_EQ(GameCamN_GetPlayer(0, &p), 0) << "an empty slot";

    CharacterInstance* one = Player(0);
    entries[0].top = 1.5f;
    entries[0].bottom = -0.25f;
    one->lifeScale = 2.0f;
    one->position[2] = -6.0f;
    one->velocity[2] = 3.0f;
    one->yaw = 0x4000;
    one->areaMask = 0x500000003ull;
    GamePadState pad;
    pad.inputKind = 2;
    one->typeBlock.control = &pad;
    Character_SetAction(&one->typeBlock.action, 7);
    CharacterInstance* two = Player(1);
    two->stateFlags &= ~kCharActive; // taken, not yet in the level

    EXPECT_EQ(GameCamN_PlayerCount(), 1);
    EXPECT_EQ(GameCamN_GetPlayer(1, &p), 0) << "an inactive character is no player of the cameras";
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.slot, 0);
    EXPECT_TRUE(p.present && p.inPlay);
    EXPECT_FLOAT_EQ(p.position[2], -6.0f);
    EXPECT_FLOAT_EQ(p.velocity[2], 3.0f);
    EXPECT_FLOAT_EQ((p.heightAbove + p.heightBelow) * p.scale, 3.5f) << "the definition's height at its scale";
    EXPECT_EQ(p.facingYaw, 0x4000);
    EXPECT_EQ(p.action, 7);
    EXPECT_EQ(p.areaMask[0], 3u);
    EXPECT_EQ(p.areaMask[1], 5u);
    EXPECT_TRUE(p.hasPad && !p.padDigital);

    one->stateFlags |= 1u << 24; // dying
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_FALSE(p.inPlay);
}

// Player two plays on after player one drops out: one active player, in
// the second slot, and the cameras still go through it.
TEST_F(CameraPlayersTest, PlayerTwoAloneIsStillAPlayerOfTheCameras)
{
    CharacterInstance* two = Player(1);
    two->position[0] = 7.0f;
    two->idleTimer = 3.0f;
    ASSERT_EQ(GameCamN_PlayerCount(), 1);
    std::vector<int32_t> seen;
    float x = 0.0f;
    GameCam_ForEachPresentPlayer([&](int32_t slot, const CamPlayer& p) {
        seen.push_back(slot);
        x = p.position[0];
        return true;
    });
    EXPECT_EQ(seen, std::vector<int32_t>{1});
    EXPECT_FLOAT_EQ(x, 7.0f);

    // With both in, a false answer stops the walk at the first.
    Player(0);
    seen.clear();
    GameCam_ForEachPresentPlayer([&](int32_t slot, const CamPlayer&) {
        seen.push_back(slot);
        return false;
    });
    EXPECT_EQ(seen, std::vector<int32_t>{0});
}

TEST_F(CameraPlayersTest, ASlotKeepsItsPlaceOnTheSocksUntilAnotherCharacterTakesIt)
{
    CharacterInstance* one = Player(0);
    CamPlayer p;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    ASSERT_NE(p.sock, nullptr);
    EXPECT_EQ(p.sock->sock, -1) << "nowhere yet";
    p.sock->sock = 4;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.sock->sock, 4) << "the camera's tracking stays with the character";

    PlayerSlots[0] = nullptr;
    EXPECT_EQ(GameCamN_GetPlayer(0, &p), 0);
    one->stateFlags = 0; // freed
    Player(0); // may be the same record again
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.sock->sock, -1) << "a new character starts from nowhere";
}

// The level record the world plays answers the cameras' level questions; the
// split orientation takes the level's own before any sock's.
TEST_F(CameraPlayersTest, TheCurrentLevelsRecordAnswersTheCamerasLevelQuestions)
{
    Keep(gCurrentWorld, nullptr);
    EXPECT_EQ(GameCam_LevelFlagWord(), 0u) << "no world";
    EXPECT_EQ(GameCam_PickSplitOrientation(), 0);

    auto world = std::make_unique<WorldInfo>();
    LevelRecord level;
    world->level = &level;
    gCurrentWorld = world.get();
    struct Case {
        uint32_t flags, flags2, split;
        int32_t builder, narrow, orientation;
    } const cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1u << 21, 0, 1, 0, 1, 1},              // narrow_socks, split vertically
        {0, 0x80u, 2, 0, 1, 2},                 // second word 0x80, split horizontally
        {0x10000000u, kLevel2BuiltByBuilder, 7, 1, 0, 0}, // no such orientation
    };
    for (const Case& c : cases) {
        level.flags = c.flags;
        level.flags2 = c.flags2;
        level.splitScreenMode = c.split;
        EXPECT_EQ(GameCam_LevelFlagWord(), c.flags);
        EXPECT_EQ(GameCam_IsBuilderLevel(), c.builder);
        EXPECT_EQ(GameCam_NarrowSocksLevel(), c.narrow);
        EXPECT_EQ(GameCam_PickSplitOrientation(), c.orientation) << "split word " << c.split;
    }
}

// The game's own state reaches the cameras through the start-up's table.
TEST_F(CameraPlayersTest, TheCamerasReadTheGamesFramePauseTimeExtrasAndBuilder)
{
    Keep(gGameFramework, &gKuboGameFramework);
    Keep(gKuboGameFramework.frame.frameCount, 41u);
    Keep(gKuboGameFramework.frame.paused, 1);
    Keep(gGameTimers.play.time, 12.5f);
    Keep(gAreaKind.freeRoam, 1u);
    EXPECT_EQ(GameCamN_FrameCounter(), 41u);
    EXPECT_EQ(GameCam_Paused(), 1);
    EXPECT_FLOAT_EQ(GameCam_GameTime(), 12.5f);
    EXPECT_EQ(GameCam_FreeRoam(), 1);
    gKuboGameFramework.frame.paused = 0;
    EXPECT_EQ(GameCam_Paused(), 0);
    gGameFramework = nullptr;
    EXPECT_EQ(GameCamN_FrameCounter(), 0u) << "no framework yet";
    EXPECT_EQ(GameCamN_TopMenuId(), -1) << "no menu open";
    Keep.Later([seed = Game_GetRandomSeed()] { Game_SetRandomSeed(seed); });
    const float r = GameCamN_RandomUnit();
    EXPECT_TRUE(r >= 0.0f && r < 1.0f);

    // The extras table's entries by index.
    Keep(gExtras);
    static const ExtraDefinition kDefinitions[2] = {{"first"}, {"second"}};
    ExtraRecord list[3];
    list[0].definition = &kDefinitions[0];
    list[1].definition = &kDefinitions[1];
    Extras_Init(list);
    Extras_SetOn(&kDefinitions[1], 1);
    EXPECT_EQ(GameCam_ExtraOn(0), 0);
    EXPECT_EQ(GameCam_ExtraOn(1), 1);
    EXPECT_EQ(GameCam_ExtraOn(2), 0) << "past the table";
    EXPECT_EQ(GameCam_ExtraOn(-1), 0);

    // The builder: its area and its test play.
    Keep(gCurrentWorld, nullptr);
    Keep(gBuilderMode, 2);
    EXPECT_EQ(GameCam_BuilderArea(), 0);
    EXPECT_EQ(GameCam_BuilderPlayMode(), 0) << "no builder area";
    auto world = std::make_unique<WorldInfo>();
    AreaRecord area;
    area.flags |= kAreaCanUseBuilder;
    world->area = &area;
    gCurrentWorld = world.get();
    EXPECT_EQ(GameCam_BuilderArea(), 1);
    EXPECT_EQ(GameCam_BuilderPlayMode(), 1);
    gBuilderMode = 1; // editing
    EXPECT_EQ(GameCam_BuilderPlayMode(), 0);
}

// A player's split view gives the look weights of its side, and a restarted
// split starts its decision again.
TEST_F(CameraPlayersTest, ASplitViewGivesItsSideWeightsAndRestartsItsSplit)
{
    float upper = -1.0f, lower = -1.0f;
    Keep.Later([saved = Framework_GetSplitScreen()] { Framework_SetSplitScreen(saved); });
    Framework_SetSplitScreen(nullptr);
    EXPECT_EQ(GameCam_ViewLookWeights(0, &upper, &lower), 0) << "no split screen";
    GameCam_RequestResplit(); // nothing to restart

    VirtualSplitScreen* s = SplitInTwo();
    for (int32_t i = 0; i < 2; ++i)
        s->slots[i].playerSlot = static_cast<int16_t>(i);
    s->views[1].upAmount = 0.75f;
    s->views[1].downAmount = 0.0f;
    ASSERT_EQ(GameCam_ViewLookWeights(1, &upper, &lower), 1);
    EXPECT_FLOAT_EQ(upper, 0.75f);
    EXPECT_FLOAT_EQ(lower, 0.0f);

    s->transitionState = 3;
    GameCam_RequestResplit();
    EXPECT_EQ(s->transitionState, 1);
    EXPECT_FLOAT_EQ(s->views[0].splitWeight, 0.0f);
    EXPECT_FLOAT_EQ(s->views[1].splitWeight, 0.0f);
}

// A player's right stick turns the camera through the stick look; the game's
// pause holds it still.
TEST_F(CameraPlayersTest, APlayersRightStickTurnsTheCameraUnlessTheGameIsPaused)
{
    Keep(gGameFramework, &gKuboGameFramework);
    Keep(gKuboGameFramework.frame.paused, 0);
    Keep(gGameCamStickLookDisabled, 0);
    Keep(GameCam_TransitionState, kCamTransitionNone);
    Keep(gCurrentWorld, nullptr); // the level's default look multipliers
    CharacterInstance* one = Player(0);
    RyPadRecord record{};
    record.sticks[0] = record.sticks[1] = 128;
    record.sticks[2] = 255; // right
    record.sticks[3] = 0;   // up
    GamePadState pad;
    pad.inputKind = 2;
    pad.engineRecord = &record;
    one->typeBlock.control = &pad;
    one->invisibilityTimer = 2.0f;

    CamPlayer p;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_NEAR(p.rightStick[0], 1.0f, 1e-5f);
    EXPECT_NEAR(p.rightStick[1], 1.0f, 1e-5f) << "up is positive";
    EXPECT_NEAR(p.leftStick[0], 0.0039f, 1e-3f);
    EXPECT_FLOAT_EQ(p.invisibilityTimer, 2.0f);
    EXPECT_EQ(p.inVehicleState, 0);

    GameCamera camera{};
    GameCam_ResetStickLook(&camera);
    GameCam_UpdateStickLook(&camera, -1, 1.0f);
    EXPECT_NEAR(camera.stick.stickPitch, 1820.0f, 0.1f);
    EXPECT_NEAR(camera.stick.stickYaw, 2730.0f, 0.1f);

    gKuboGameFramework.frame.paused = 1;
    GameCam_UpdateStickLook(&camera, -1, 1.0f);
    EXPECT_EQ(camera.stick.stickPitch, 0.0f) << "paused";
    EXPECT_EQ(camera.stick.stickYaw, 0.0f);
}

// The definition, the action, the pad and the movement's own fields give the
// cameras the rest of what they ask of a player.
TEST_F(CameraPlayersTest, TheDefinitionActionPadAndMotionGiveTheCamerasTheirFacts)
{
    Keep(gContactActions);
    Keep(gPadMasks);
    CharacterInstance* one = Player(0);
    CamPlayer p;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_FALSE(p.flying || p.sideViewCapable || p.ridesOther || p.hidden || p.deepInLiquid || p.pointerAiming ||
                 p.hasSecondary || p.hangGizmoKind || p.padActive || p.fadeBlocksSilhouette);
    EXPECT_TRUE(p.canShowSilhouette) << "a character may be shown through walls unless it says otherwise";

    entries[0].kindFlags = 0x2000 | 0x40;
    params[0].flagWords[kFlagWordE] = 1u << 9; // "side_view"
    params[0].abilities[0] = 0x400000;
    one->fadeTime = 0.5f;
    one->canShowSilhouette = 0;
    one->deepWater = 1;
    one->orientationMode = 4;
    one->externalMatrix[0] = one->externalMatrix[5] = one->externalMatrix[10] = -1.0f;
    one->flightYaws[1] = 0x1234; // the second stands while the first is 0
    one->hopTimer = 0.5f;
    one->travel[2] = 3.0f;
    one->pathWait = 1;
    one->typeBlock.action.progress = 0.25f;
    GizmoHead bar;
    bar.typeIndex = 16;
    one->actionGizmo = &bar;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_TRUE(p.flying && p.sideViewCapable && p.fadeBlocksSilhouette && p.deepInLiquid && p.pathWait);
    EXPECT_EQ(p.abilityBits, 0x400000u);
    EXPECT_FALSE(p.canShowSilhouette);
    EXPECT_EQ(p.orientationMode, 4);
    EXPECT_EQ(p.axes[0], -1.0f);
    EXPECT_EQ(p.axes[4], -1.0f);
    EXPECT_EQ(p.axes[8], -1.0f);
    EXPECT_EQ(p.flightYaw, 0x1234);
    EXPECT_FLOAT_EQ(p.hopTimer, 0.5f);
    EXPECT_FLOAT_EQ(p.travel[2], 3.0f);
    EXPECT_FLOAT_EQ(p.actionProgress, 0.25f);
    EXPECT_EQ(p.hangGizmoKind, 16);
    one->fadeTime = 0.0f;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_FALSE(p.fadeBlocksSilhouette) << "only a running fade hides the silhouette";

    // Inside a barrel it is hidden; an action that aims with the pointer says so.
    ActionType rows[3] = {{"NoContext"}, {"InBarrel"}, {"Aim", nullptr, 0x2000u}};
    gActionTypes = rows;
    gActionTypeCount = 3;
    gContactActions.inBarrel = 1;
    Character_SetAction(&one->typeBlock.action, 1);
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_TRUE(p.hidden && !p.pointerAiming);
    Character_SetAction(&one->typeBlock.action, 2);
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_TRUE(!p.hidden && p.pointerAiming);

    // The pad: right-hand directions are a digital pad's look buttons; a
    // deflected stick or a game button held makes it active.
    GamePadState pad;
    one->typeBlock.control = &pad;
    pad.rightDirections = kPadUp | kPadLeft;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(std::vector<int32_t>(p.lookButtons, p.lookButtons + 4), (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_FALSE(p.padActive);
    pad.words[1] = gPadMasks[2];
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_TRUE(p.padActive);
    pad.words[1] = 0;
    pad.stickMagnitude = 0.5f;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_TRUE(p.padActive);

    // Riding another character: it frames the two together.
    CharacterInstance* mount = Take();
    mount->centre[0] = 4.0f;
    one->centre[0] = 2.0f;
    one->riding = 1;
    one->typeBlock.controller = mount;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_TRUE(p.ridesOther && p.hasSecondary);
    EXPECT_FLOAT_EQ(p.secondary[0], 3.0f);
    EXPECT_EQ(p.secondaryWeight, 0.0f) << "weighted by the eye";
}

// Once its throw value reaches 0.3 the camera follows what the player threw
// (within 25 of it): the focus is drawn towards that object.
TEST_F(CameraPlayersTest, AThrowPastTheThresholdDrawsTheFocusToTheThrownObject)
{
    alignas(16) static uint8_t region[4096];
    uint8_t* cursor = region;
    Detonators_Init(4, -1, -1, -1, 0, &cursor, 0, nullptr);
    Keep.Later([] { Detonators_Release(); });
    GameCam_ClearFocusTargets();
    Keep.Later([] { GameCam_ClearFocusTargets(); });
    CharacterInstance* one = Player(0);
    PlacedDetonator& thrown = Detonators_Table()->records[0];
    thrown.flags = kDetInUse;
    thrown.owner = one;
    thrown.world[2] = 10.0f;
    one->throwValue = 0.2f;
    CamPlayer p;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.thrownObject, nullptr) << "below the threshold";
    const float eye[3] = {0.0f, 0.0f, -10.0f};
    float focus[3];
    GameCam_CharacterFocusPoint(p, focus, eye);
    EXPECT_EQ(focus[2], 0.0f);

    one->throwValue = 0.3f;
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.thrownObject, &thrown);
    EXPECT_EQ(p.thrownPoint[2], 10.0f);
    GameCam_CharacterFocusPoint(p, focus, eye);
    EXPECT_GT(focus[2], 0.0f) << "drawn towards the thrown object";
    EXPECT_LT(focus[2], 10.0f);

    thrown.world[2] = 30.0f; // out of range
    ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
    EXPECT_EQ(p.thrownObject, nullptr);
}

// The definition's ability bit decides whether a player in action 105 pulls
// the eye in.
TEST_F(CameraPlayersTest, TheDefinitionsAbilityBitPullsTheEyeInDuringTheAction)
{
    Keep(gActionTypes);
    CharacterInstance* one = Player(0);
    Character_SetAction(&one->typeBlock.action, 105);
    const float target[3] = {0.0f, 0.0f, 10.0f};
    float eye[3] = {};
    GameCam_PullEyeIn(eye, target, -1);
    EXPECT_EQ(eye[2], 0.0f) << "without the ability";
    params[0].abilities[0] = 0x400000;
    GameCam_PullEyeIn(eye, target, -1);
    EXPECT_FLOAT_EQ(eye[2], 2.0f);
}

// A side-view definition riding another character keeps the side-view socks
// and switches the others off; on foot it is the other way round.
TEST_F(CameraPlayersTest, ASideViewDefinitionRidingChoosesTheSideViewSocks)
{
    Keep(gGameSocks);
    Keep(gLevelSideView, uint8_t(0));
    std::vector<SockRecord> socks(SOCK_COUNT);
    socks[0].gameFlags = kSockSideView;
    gGameSocks = socks.data();
    CharacterInstance* one = Player(0);
    params[0].flagWords[kFlagWordE] = 1u << 9; // "side_view"
    int32_t list[SOCK_COUNT];
    auto listed = [&] { return std::vector<int32_t>(list, list + Socks_ListForPlayers(list)); };
    EXPECT_EQ(listed(), std::vector<int32_t>{0}) << "on foot: the side-view sock goes";
    one->riding = 1;
    one->typeBlock.controller = Take();
    const std::vector<int32_t> plain = listed();
    ASSERT_EQ(plain.size(), size_t(SOCK_COUNT - 1)) << "riding: the plain socks go";
    EXPECT_EQ(plain.front(), 1);
    params[0].flagWords[kFlagWordE] = 0;
    EXPECT_EQ(listed(), std::vector<int32_t>{0}) << "a definition without side view";
}

} // namespace
