#include "game/app/DovanConfig.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/actions/AimingTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharDefaultActions.h"
#include "game/app/KuboGameFramework.h"
#include "game/extras/Extras.h"

#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterSecurity.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/characters/Aiming.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using AimCursorTest = AimingFixture;
// The shooter's type in the real type table: its shoot slot names animation 5, whose key frames
// the test gives.
struct ShootingTest : AimingFixture {
    static constexpr int32_t kShoot = 5;
    // The character's type has the shoot animation of the length in seconds, with the Hit and End
    // key frames.
    void ShootAnim(CharacterInstance& c, uint8_t hit, uint8_t end = 0, float seconds = 1.0f)
    {
        if (!CharDef_AnimEntry(&anims.definition, kShoot))
            anims.Add(kShoot, seconds);
        anims.Data(kShoot).keyFrames[0] = hit;
        anims.Data(kShoot).keyFrames[1] = end;
        anims.Give(&c);
        *Character_DefaultActionSlot(&c, kDefShoot) = kShoot;
    }
    actiontest::TypeAnims anims;
};

TEST_F(AimCursorTest, OnlyPlayerSlotsZeroAndOneDraw)
{
    CharacterInstance c;
    MakePlayer(c, 2);
    const float at[3] = {1, 2, 3};
    c.typeBlock.action.targetRecord = &c;
    EXPECT_EQ(TargetMarkers_DrawAt(&c, at, 0), nullptr);
    TargetMarkers_DrawForSlot(&c);
    TargetMarkers_DrawHover(&c, nullptr, 1);
    EXPECT_EQ(Texts(), 0);
    c.playerIndex = 1;
    TargetMarkers_DrawAt(&c, at, 0);
    EXPECT_EQ(Texts(), 2); // the cursor and the locked target's marker
    c.typeBlock.action.targetRecord = nullptr;
    TargetMarkers_DrawAt(&c, nullptr, 0);
    EXPECT_EQ(Texts(), 3); // the cursor only
}

TEST_F(AimCursorTest, TheCursorRampsUpOverTheFirstQuarterSecond)
{
    CharacterInstance c;
    MakePlayer(c);
    Character_BeginAiming(&c, 0);
    CharActionBlock& a = c.typeBlock.action;
    EXPECT_TRUE(a.flags & kAimingBit);
    EXPECT_FLOAT_EQ(a.velocityZ, 1.0f);
    // The stick pushed fully right on the character's pad.
    GamePadState pad;
    pad.words[1] = kPadRight;
    c.typeBlock.control = &pad;
    Game_FrameTime = 0.1f; // rate 10 × 0.1: the velocity reaches its goal in one step
    a.timer = 0.1f;
    float cursor[2] = {0.0f, 0.0f}, velocity[2] = {0.0f, 0.0f};
    ASSERT_EQ(Character_PadActionStep(&c, cursor, velocity), 1);
    const float early = velocity[0];
    a.timer = 0.3f;
    velocity[0] = 0.0f;
    Character_PadActionStep(&c, cursor, velocity);
    EXPECT_NEAR(early / velocity[0], 0.4f, 1e-5f);
    EXPECT_NEAR(velocity[0], 1.25f, 1e-5f);
    EXPECT_TRUE(a.flags & kAimStickMoved);

    // A released stick brakes at rate 20, twice as fast as the push.
    pad.words[1] = 0;
    Game_FrameTime = 0.025f;
    velocity[0] = 1.0f;
    Character_PadActionStep(&c, cursor, velocity);
    EXPECT_NEAR(velocity[0], 0.5f, 1e-5f);

    // The target-list step runs first: a held entry whose hold is refused
    // (a kind that holds nothing) stops the step.
    TargetLists_Create(1, 4);
    c.targetList = TargetLists_Get(0);
    c.targetList->entries[0] = {&c, kTargetHeld | 3u, 2.0f};
    c.targetList->count = 1;
    const uint8_t targeting = gDovanMagic.masterSwitches[2];
    gDovanMagic.masterSwitches[2] = 1; // the targeting switch
    EXPECT_EQ(Character_PadActionStep(&c, cursor, velocity), 0);
    gDovanMagic.masterSwitches[2] = 0;
    EXPECT_EQ(Character_PadActionStep(&c, cursor, velocity), 1) << "nothing held while targeting is off";
    gDovanMagic.masterSwitches[2] = targeting;
}

TEST_F(AimCursorTest, ListEntriesFadeOutWhenHiddenAndUnkeptOnesGo)
{
    TargetLists_Create(1, 4);
    CharacterInstance c, a, b, d;
    MakePlayer(c);
    c.targetList = TargetLists_Get(0);
    TargetList* list = c.targetList;
    const TargetListEntry kept{&a, kTargetCharacter | kTargetKept, 1.0f};
    const TargetListEntry loose{&b, kTargetCharacter, 1.0f};
    const TargetListEntry hidden{&d, Target_WithVisibility(kTargetCharacter | kTargetKept, kTargetBlocked), 1.5f};
    TargetList_InsertAt(list, 0, &kept);
    TargetList_InsertAt(list, 1, &loose);
    TargetList_InsertAt(list, 2, &hidden);
    c.typeBlock.action.timer = 1.0f;
    Game_FrameTime = 0.25f;
    float cursor[2] = {}, velocity[2] = {};
    Character_PadActionStep(&c, cursor, velocity);
    ASSERT_EQ(list->count, 2);
    EXPECT_FLOAT_EQ(list->entries[0].holdTime, 1.25f);
    EXPECT_FLOAT_EQ(list->entries[1].holdTime, 0.5f); // clamped to 1, then 2 × 0.25 off
    Character_PadActionStep(&c, cursor, velocity);
    EXPECT_EQ(list->count, 1); // faded out
}

TEST_F(AimCursorTest, MarkersSpinUnlessTheSpinTimeIsZero)
{
    gTargetMarkerSettings.spinTime = 2.0f;
    EXPECT_EQ(TargetMarker_SpinAngle(0, 3, 0.5f), static_cast<uint16_t>(-16384));
    gTargetMarkerSettings.alternateSpin = 1;
    EXPECT_EQ(TargetMarker_SpinAngle(1, 3, 0.5f), 16384);
    gTargetMarkerSettings.spinTime = 0.0f;
    EXPECT_EQ(TargetMarker_SpinAngle(0, 3, 0.5f), 0);
    gTargetMarkerSettings.spinTime = 2.0f;
    EXPECT_EQ(TargetMarker_SpinAngle(0, -1, 0.5f), 0);

    WorldTextRequest q;
    TargetMarker_StartLockAnim(&q, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(q.size, 1.5f);
    TargetMarker_StartLockAnim(&q, nullptr, 1.0f + 2.0f * gAimCursorServices.lockAnimTime);
    EXPECT_FLOAT_EQ(q.size, 0.6f);
    EXPECT_EQ(q.colour[3], 128);
    EXPECT_TRUE(q.flags & 0x10000u);
}

// A marker without a sprite shows its slot's text through the world text's
// print, with the game's own cursor services.
TEST_F(AimCursorTest, AMarkerWithoutASpritePrintsItsTextThroughTheWorldText)
{
    game::test::PrintedText printed;
    gAimCursorServices = savedCursor;
    WorldTextEntry slot{};
    std::snprintf(slot.text, sizeof slot.text, "%s", "+");
    slot.user1 = static_cast<uint32_t>(-1);
    slot.alpha = 128;
    const float at[3] = {0.1f, 0.2f, 1.0f};
    TargetMarker_DrawCallback(nullptr, &slot, at, 0.6f);
    EXPECT_EQ(printed.Texts(), (std::vector<std::string>{"+"}));
}

TEST_F(AimCursorTest, AMovingMarkerStopsWithinReach)
{
    TargetLists_Create(1, 2);
    CharacterInstance c, t;
    MakePlayer(c);
    MakeTarget(t, 1.0f, 0.0f, 0.0f);
    c.targetList = TargetLists_Get(0);
    const TargetListEntry e{&t, kTargetCharacter | kTargetKept | kTargetMarkerMoving, 1.0f};
    TargetList_InsertAt(c.targetList, 0, &e);
    c.targetList->marker[0] = 1.0f - 0.002f;
    TargetMarkers_DrawForSlot(&c);
    EXPECT_FALSE(c.targetList->entries[0].word & kTargetMarkerMoving);
    c.targetList->entries[0].word |= kTargetMarkerMoving;
    c.targetList->marker[0] = 0.0f;
    TargetMarkers_DrawForSlot(&c);
    EXPECT_TRUE(c.targetList->entries[0].word & kTargetMarkerMoving);
    EXPECT_GT(c.targetList->marker[0], 0.0f);
}

TEST_F(ShootingTest, AChargeFiresThreeOnlyFromOneSecond)
{
    RecordShots();
    CharacterInstance c;
    MakePlayer(c);
    c.chargeTimer = 0.5f;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 1, 0, 0, 0, 0), 0); // held: it grows
    EXPECT_GT(c.chargeTimer, 0.5f);
    c.chargeTimer = 0.99f;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(c.chargeTimer, 0.0f);
    c.chargeTimer = 1.0f;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].second, 3);
    EXPECT_TRUE(c.rangedStatus & kFireRequested);
}

TEST_F(ShootingTest, AHoldOfAQuarterSecondStartsAimingThatFrame)
{
    CharacterInstance c;
    MakePlayer(c);
    c.tapTimers[0] = 0.24f;
    Character_UpdateShooting(&c, nullptr, 0, 1, 0, 0, 0, 0);
    EXPECT_NE(c.typeBlock.action.id, gFixedActions.shootTargetting);
    c.tapTimers[0] = 0.25f;
    Character_UpdateShooting(&c, nullptr, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.shootTargetting);
    EXPECT_TRUE(c.typeBlock.action.flags & kAimingBit);

    // Released before a quarter second of aiming: it keeps aiming (sound 111 every frame).
    ASSERT_TRUE(gameSounds.ok());
    Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.shootTargetting);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoundAiming});

    // A hold already past the quarter does not start it again.
    CharacterInstance late;
    MakePlayer(late);
    late.tapTimers[0] = 0.3f;
    Character_UpdateShooting(&late, nullptr, 0, 1, 0, 0, 0, 0);
    EXPECT_NE(late.typeBlock.action.id, gFixedActions.shootTargetting);
}

// Holding the attack button through the action frames counts its tap timer
// up, and spell aiming starts on the frame that hold reaches a quarter second.
TEST_F(ShootingTest, HoldingTheAttackButtonStartsAimingAfterAQuarterSecond)
{
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.0625f;
    CharacterInstance c;
    MakePlayer(c);
    GamePadState pad;
    pad.words[1] = 0x80;
    pad.requested = 0x80;
    c.typeBlock.control = &pad;
    int frames = 0;
    while (c.typeBlock.action.id != gFixedActions.shootTargetting && frames < 20) {
        CharAction_BeginFrame(&c);
        Character_UpdateShooting(&c, &pad, 0, 1, 0, 0, 0, 0);
        pad.requested = 0;
        ++frames;
    }
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.shootTargetting);
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(c.typeBlock.action.flags & kAimingBit);
    Game_FrameTime = savedFrame;
}

TEST_F(ShootingTest, ReleasingAfterAimingFiresAtTheCollectedTargets)
{
    RecordShots();
    TargetLists_Create(1, 3);
    CharacterInstance c;
    CharacterInstance& t1 = pool[0];
    CharacterInstance& t2 = pool[1];
    MakePlayer(c);
    MakeTarget(t1, 0.0f, 0.0f, 5.0f);
    MakeTarget(t2, 0.05f, 0.0f, 6.0f);
    c.targetList = TargetLists_Get(0);
    c.tapTimers[0] = 0.25f;
    Listed({&t1});
    Character_UpdateShooting(&c, nullptr, 0, 1, 0, 0, 0, 0); // starts aiming
    for (int i = 0; i < 20; ++i)
        Character_UpdateShooting(&c, nullptr, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(c.targetList->count, 1);
    EXPECT_EQ(c.targetList->entries[0].object, &t1);
    // Shoot animations of length 0.5 with the Hit key frame at 1.0: three shots at once.
    ShootAnim(c, 1, 0, 0.5f);
    Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0); // released
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.shoot);
    EXPECT_EQ(c.targetRecord.object, &t1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].second, 3);
    EXPECT_EQ(c.targetList->count, 0);
    for (int i = 0; i < 31; ++i)
        Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.typeBlock.action.id, -1); // the list is empty: the action ends
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ShootingTest, KeyFramesFireOnePerFrame)
{
    RecordShots();
    CharacterInstance c;
    MakePlayer(c);
    ShootAnim(c, 4, 5);
    c.typeBlock.flags3804 = 0x800u; // a short press of fire
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 1);
    CharActionBlock& a = c.typeBlock.action;
    EXPECT_EQ(a.id, gFixedActions.shoot);
    EXPECT_TRUE(requests.empty()); // the Hit key frame is above 1.0: it fires on the frame
    c.animation.frame = 6.0f;      // both key frames crossed at once
    Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].second, 1);
    Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].second, 2);
    Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(ShootingTest, AHitKeyFrameOfOneFiresThreeAtTheStart)
{
    RecordShots();
    CharacterInstance c;
    MakePlayer(c);
    ShootAnim(c, 1);
    c.typeBlock.flags3804 = 0x800u;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].second, 3);
    EXPECT_FLOAT_EQ(c.shootCooldown, 1.0f);
    c.animation.frame = 30.0f;
    Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ShootingTest, RefusedShots)
{
    RecordShots();
    struct Case {
        const char* what;
        void (*set)(CharacterInstance& c);
    };
    const Case cases[] = {
        {"cooling down", [](CharacterInstance& c) { c.shootCooldown = 0.5f; }},
        {"in the air", [](CharacterInstance& c) { c.onGround = 0; }},
        {"dodging", [](CharacterInstance& c) { c.typeBlock.action.id = gFixedActions.dodge; }},
        {"drawing the weapon, of a type that waits for it",
         [](CharacterInstance& c) {
             static CharacterParams waits;
             static CharListEntry entry;
             waits = gCharacterParamsTemplate;
             waits.flagWords[kFlagWordB] |= 1u << 24; // "wait_for_weapon_in_out"
             entry.params = &waits;
             c.entry = &entry;
             c.typeBlock.action.id = gFixedActions.weaponIn;
         }},
        {"frozen", [](CharacterInstance& c) { c.typeBlock.action.id = gFixedActions.frozen; }},
    };
    for (const Case& k : cases) {
        CharacterInstance c;
        MakePlayer(c);
        ShootAnim(c, 1);
        c.typeBlock.flags3804 = 0x800u;
        k.set(c);
        EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 0) << k.what;
    }
    EXPECT_TRUE(requests.empty());

    // The disarm extra stops enemies, and a player-controlled one hears the refusal.
    // An extras list with the disarm extra (this game's own list has none), switched on.
    const ExtrasState keptExtras = gExtras;
    static const ExtraDefinition kDisarm{"CHEAT_DISARM_GOONS", nullptr, 0};
    ExtraRecord list[2];
    list[0].definition = &kDisarm;
    Extras_Init(list);
    ASSERT_GE(Extras_SetOn(&kDisarm, 1), 0);
    CharacterInstance c;
    MakePlayer(c);
    c.sideFlags |= kCharSideBaddie; // an enemy
    c.typeBlock.flags3804 = 0x800u;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoundRefused});
    Extras_SetOn(&kDisarm, 0);
    gExtras = keptExtras;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 1);
    // Shoot of length 0: the request goes straight out and the character slows to half.
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].second, 3);
}

TEST_F(ShootingTest, AimingIsOnlyForPlayerControlledCharacters)
{
    CharacterInstance c;
    MakePlayer(c);
    c.typeBlock.action.id = gFixedActions.shootTargetting;
    EXPECT_EQ(Character_AimingAllowed(&c), 1);
    // The game paused.
    GameFramework* const keptFramework = gGameFramework;
    const auto keptPaused = gKuboGameFramework.frame.paused;
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.paused = 1;
    EXPECT_EQ(Character_AimingAllowed(&c), 0);
    gKuboGameFramework.frame.paused = keptPaused;
    gGameFramework = keptFramework;
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.shootTargetting);
    c.stateFlags &= ~kCharPlayerControlled;
    EXPECT_EQ(Character_AimingAllowed(&c), 0);
    EXPECT_EQ(c.typeBlock.action.id, -1);
}

// The game's own answers come from the character's type data: the default
// type aims (one shoot target), "first_shot_only" stops after the first key
// frame, "wait_for_weapon_in_out" refuses a shot while the weapon is drawn.
TEST_F(ShootingTest, TheGamesAnswersReadTheTypeData)
{
    CharacterParams params = gCharacterParamsTemplate;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance c;
    MakePlayer(c);
    c.entry = &entry;
    EXPECT_TRUE(Shooting_AllowsAiming(&c));
    EXPECT_FALSE(Shooting_StopsAfterFirst(&c));
    EXPECT_TRUE(Shooting_ShootsWhileDrawing(&c));
    params.numShootTargets = 0;
    params.flagWords[kFlagWordF] |= 1u << 21;
    params.flagWords[kFlagWordB] |= 1u << 24;
    EXPECT_FALSE(Shooting_AllowsAiming(&c));
    EXPECT_TRUE(Shooting_StopsAfterFirst(&c));
    EXPECT_FALSE(Shooting_ShootsWhileDrawing(&c));

    // In play: the type that waits for its weapon fires nothing while drawing it.
    params = gCharacterParamsTemplate;
    params.flagWords[kFlagWordB] |= 1u << 24;
    RecordShots();
    ShootAnim(c, 1);
    c.typeBlock.action.id = gFixedActions.weaponOut;
    c.typeBlock.flags3804 = 0x800u;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 0);
    params.flagWords[kFlagWordB] &= ~(1u << 24);
    c.typeBlock.flags3804 = 0x800u;
    EXPECT_EQ(Character_UpdateShooting(&c, nullptr, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(requests.size(), 1u);
}

// A fresh press of fire during Shoot starts the shot's time again and queues the press.
TEST_F(ShootingTest, AFreshPressInShootIsQueued)
{
    GamePadState pad;
    CharacterInstance c;
    MakePlayer(c);
    c.typeBlock.control = &pad;
    EXPECT_EQ(Shooting_PressedAgain(&c), 0);
    pad.requested = gCharButtons.attack;
    EXPECT_EQ(Shooting_PressedAgain(&c), 1);
    pad.requested = gCharButtons.action;
    EXPECT_EQ(Shooting_PressedAgain(&c), 2);
    c.stateFlags &= ~kCharPlayerControlled;
    EXPECT_EQ(Shooting_PressedAgain(&c), 0);
    c.typeBlock.control = nullptr;
}

} // namespace
