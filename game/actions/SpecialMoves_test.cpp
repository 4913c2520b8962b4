#include "game/actions/SpecialMoves.h"

#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/actions/ActionIds.h"
#include "game/actions/AimCursor.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"

#include "game/actions/SpecialMoveTestSupport_test.h"
#include "game/characters/CharacterSounds.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using smtest::SpecialMoveTest;

constexpr uint32_t kAttack = 0x80, kAction = 0x20, kJump = 0x40;

// ---- choosing and starting ---------------------------------------------------

TEST_F(SpecialMoveTest, TwoFittingMovesAreEachChosenHalfTheTime)
{
    AddMove();
    AddMove();
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 0.0f, 1.0f);
    // The generator runs through all 65536 states, so starting from each once
    // shows the split exactly.
    int32_t chosen[2] = {};
    for (uint32_t start = 0; start < 65536; ++start) {
        Game_SetRandomSeed(start);
        const int32_t m = SpecialMove_Find(a, v, 0, 0, 0);
        ASSERT_TRUE(m == 0 || m == 1);
        ++chosen[m];
    }
    EXPECT_EQ(chosen[0], 32768);
    EXPECT_EQ(chosen[1], 32768);
}

TEST_F(SpecialMoveTest, MovesOfOneCallShareTheChanceDraw)
{
    AddMove().percentChance = 50;
    AddMove().percentChance = 50;
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false);
    // The generator's next two draws from a state: the chance, then the pick.
    const auto draws = [](uint32_t start, uint32_t* chance, uint32_t* pick) {
        Game_SetRandomSeed(start);
        *chance = Game_Random() & 0xFFFFu;
        *pick = Game_Random() & 0xFFFFu;
        Game_SetRandomSeed(start);
    };
    for (uint32_t start = 0; start < 400; ++start) {
        uint32_t chance = 0, pick = 0;
        draws(start, &chance, &pick);
        // Eligible together (the pick chooses between both) or not at all.
        EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 0), chance % 100 < 50 ? int32_t(pick % 2) : -1) << start;
    }
    uint32_t chance = 0, pick = 0;
    uint32_t start = 0;
    for (;; ++start) {
        draws(start, &chance, &pick);
        if (chance % 100 >= 50)
            break;
    }
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), int32_t(pick % 2)) << "forced past a failed chance";
}

TEST_F(SpecialMoveTest, ConditionsOfTheFlagWords)
{
    SpecialMove& m = AddMove();
    m.notFlags = kSmAiOnly;
    CharacterInstance* player = Make(1, true);
    CharacterInstance* computer = Make(1, false);
    CharacterInstance* v = Make(2, false);
    EXPECT_EQ(SpecialMove_Find(computer, v, 0, 0, 1), -1);
    EXPECT_EQ(SpecialMove_Find(player, v, 0, 0, 1), 0);
    EXPECT_EQ(SpecialMove_TryStart(computer, v, 1, 0), 0);
    // No character is marked as blocking moves: the attacker's item never stops one.
    EXPECT_EQ(SpecialMove_Find(player, v, 0, 0, 1), 0);
    m.flags |= kSmOverrideBlocks;
    EXPECT_EQ(SpecialMove_Find(player, v, 0, 0, 1), 0);
    // Buttons, phases, types and the victim's own state.
    EXPECT_EQ(SpecialMove_Find(player, v, kSmButtonSpecial, 0, 1), -1);
    EXPECT_EQ(SpecialMove_Find(player, v, 0, 1, 1), -1);
    EXPECT_EQ(SpecialMove_Find(v, player, 0, 0, 1), -1);
    v->typeBlock.action.id = gSpecialMoveActions.attacker;
    EXPECT_EQ(SpecialMove_Find(player, v, 0, 0, 1), -1);
    v->typeBlock.action.id = -1;
    m.flags |= kSmExcludePlayers;
    CharacterInstance* playerVictim = Make(2, true);
    EXPECT_EQ(SpecialMove_Find(player, playerVictim, 0, 0, 1), -1);
    EXPECT_EQ(SpecialMove_Find(player, v, 0, 0, 1), 0);
    // A move whose action the attacker's model lacks.
    NoAnim(10);
    EXPECT_EQ(SpecialMove_Find(player, v, 0, 0, 1), -1);
}

TEST_F(SpecialMoveTest, StartingSetsBothPartsAndPlacesTheVictim)
{
    SpecialMove& m = AddMove();
    m.distanceApart = 2.0f;
    m.victimOffsetY = 0.5f;
    m.disarmFrame = 15;
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 3.0f, 0.0f);
    ASSERT_EQ(SpecialMove_TryStart(a, v, 1, 0), 1);
    EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.attacker);
    EXPECT_EQ(v->typeBlock.action.id, gSpecialMoveActions.victim);
    EXPECT_EQ(SpecialMove_Partner(a), v);
    EXPECT_EQ(SpecialMove_Partner(v), a);
    EXPECT_EQ(a->specialMove.move, 0);
    EXPECT_EQ(v->specialMove.move, 0);
    EXPECT_TRUE(a->specialMove.bits & kSmBitByAttack);
    // Facing each other: a faces +x (16384), v the other way.
    EXPECT_EQ(a->yaw, 16384);
    EXPECT_EQ(v->yaw, 16384 + 32768);
    EXPECT_NEAR(v->typeBlock.action.victimOffset[0], 2.0f, 1e-3f);
    EXPECT_NEAR(v->typeBlock.action.victimOffset[2], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v->typeBlock.action.victimOffset[1], 0.5f);
    EXPECT_FLOAT_EQ(a->typeBlock.action.remaining, 2.0f);
    EXPECT_FLOAT_EQ(v->specialMove.disarmTime, 14.0f / 30.0f); // the animation's frames count from 1
    EXPECT_EQ(a->specialMove.met[0], uint64_t{1} << v->index);
    EXPECT_EQ(v->specialMove.met[0], uint64_t{1} << a->index);
    EXPECT_EQ(SpecialMove_GetPhase(a), -1);
    CharacterInstance *pa = nullptr, *pv = nullptr;
    EXPECT_EQ(SpecialMove_GetPair(v, &pa, &pv), 1);
    EXPECT_EQ(pa, a);
    EXPECT_EQ(pv, v);
    // A victim already in a move is not taken again.
    EXPECT_EQ(SpecialMove_TryStart(Make(1, true), v, 1, 0), 0);
}

TEST_F(SpecialMoveTest, ALoopingMoveLastsEightSecondsForAPlayerAndItsMaximumForTheComputer)
{
    SpecialMove& m = AddMove();
    m.maxDuration = 3.5f;
    Loops(10);
    CharacterInstance* player = Make(1, true);
    CharacterInstance* computer = Make(1, false);
    ASSERT_EQ(SpecialMove_Begin(player, Make(2, false), 0, 1), 1);
    ASSERT_EQ(SpecialMove_Begin(computer, Make(2, false), 0, 1), 1);
    EXPECT_FLOAT_EQ(player->typeBlock.action.remaining, 8.0f);
    EXPECT_FLOAT_EQ(computer->typeBlock.action.remaining, 3.5f);
}

TEST_F(SpecialMoveTest, AnAttackerHoldingOneVictimCannotTakeAnother)
{
    AddMove();
    CharacterInstance* a = Make(1, true);
    CharacterInstance* first = Make(2, false);
    CharacterInstance* second = Make(2, false);
    ASSERT_EQ(SpecialMove_Begin(a, first, 0, 1), 1);
    EXPECT_EQ(SpecialMove_Begin(a, second, 0, 1), 0);
    EXPECT_EQ(second->typeBlock.action.id, -1);
    EXPECT_EQ(SpecialMove_Partner(a), first);
    EXPECT_EQ(SpecialMove_Begin(nullptr, first, 0, 1), 0);
    EXPECT_EQ(SpecialMove_Begin(a, first, 5, 1), 0);
}

TEST_F(SpecialMoveTest, QueriesAndThePairEnd)
{
    SpecialMove& m = AddMove();
    m.flags = kSmVictimIgnoresAttacks;
    m.extraLayers = 0x6;
    m.phase = 2;
    m.victimCollisionLocator = 4;
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false);
    EXPECT_EQ(SpecialMove_IsActive(v), 0);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    EXPECT_EQ(SpecialMove_IsActive(v), 1);
    EXPECT_EQ(SpecialMove_IsActive(a), 0);
    EXPECT_EQ(SpecialMove_IsAttackerInPhase(a), 1);
    EXPECT_EQ(SpecialMove_HasPhase(v), 1);
    EXPECT_EQ(SpecialMove_AddExtraLayers(v, 0x1), 0x7u);
    EXPECT_EQ(SpecialMove_GetVictimLocator(0), 4);
    EXPECT_EQ(SpecialMove_GetVictimLocator(-1), -1);
    EXPECT_EQ(SpecialMove_HasFlag(0, 0), kSmVictimIgnoresAttacks);
    EXPECT_EQ(SpecialMove_HasFlag(-1, 0), 0u);
    SpecialMove_EndPair(a);
    EXPECT_EQ(a->typeBlock.action.id, -1);
    EXPECT_EQ(v->typeBlock.action.id, -1);
    EXPECT_EQ(SpecialMove_IsActive(v), 0);
}

// ---- the attacker's struggles ------------------------------------------------

TEST_F(SpecialMoveTest, AMashMoveEndsSoonAfterTheLastTap)
{
    AddMove().flags = kSmMash;
    Length(10, 3000.0f);
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false);
    ASSERT_EQ(SpecialMove_TryStart(a, v, 1, 0), 1);
    // No tap: 0.5 s (32 frames of 1/64 s).
    for (int i = 0; i < 31; ++i)
        SpecialMove_UpdateAttacker(a, 0);
    EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.attacker);
    SpecialMove_UpdateAttacker(a, 0);
    EXPECT_EQ(a->typeBlock.action.id, -1);
    EXPECT_EQ(v->typeBlock.action.id, -1); // the victim was let go

    CharacterInstance* b = Make(1, true);
    CharacterInstance* w = Make(2, false);
    ASSERT_EQ(SpecialMove_TryStart(b, w, 1, 0), 1);
    for (int i = 0; i < 20; ++i)
        SpecialMove_UpdateAttacker(b, 0);
    SpecialMove_UpdateAttacker(b, kAttack); // a tap on the starting button
    SpecialMove_UpdateAttacker(b, kAction); // the other button counts for nothing
    for (int i = 0; i < 24; ++i)
        SpecialMove_UpdateAttacker(b, 0);
    EXPECT_EQ(b->typeBlock.action.id, gSpecialMoveActions.attacker);
    SpecialMove_UpdateAttacker(b, 0); // 0.406 s after the tap
    EXPECT_EQ(b->typeBlock.action.id, -1);
}

TEST_F(SpecialMoveTest, AWaggleVictimEscapesOnItsTenthInputPayingStudsAndOneDamage)
{
    AddMove().flags = kSmWaggleFree | kSmWagglePenalty;
    Length(10, 3000.0f);
    gGameConfig.loseCoinsWhenDamaged = 1;
    CharacterInstance* a = Make(1, false);
    CharacterInstance* v = Make(2, true);
    const uint64_t& left = GiveStuds(v, 0, 100000);
    pickup_test::StudsInFlight studs;
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    SetFrame(a, 1.0f);
    for (int i = 1; i <= 9; ++i) {
        v->typeBlock.control->requested = i % 2 ? kJump : kAttack;
        SpecialMove_UpdateAttacker(a, 0);
        v->typeBlock.control->requested = 0;
        SpecialMove_UpdateAttacker(a, 0); // a quiet frame counts nothing
    }
    EXPECT_EQ(v->disabled.struggleCount, 9);
    EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.attacker);
    EXPECT_EQ(Lost(v), 0);
    v->typeBlock.control->requested = kAttack;
    SpecialMove_UpdateAttacker(a, 0);
    EXPECT_EQ(a->typeBlock.action.id, -1);
    EXPECT_EQ(v->typeBlock.action.id, -1);
    EXPECT_EQ(Lost(v), 1) << "the escape's one damage";
    // Nine light losses (severity 4: 20 studs) and the escape's heavier one (severity 3: 200).
    EXPECT_EQ(studs.Value(), 9u * 20u + 200u);
    EXPECT_EQ(left, 100000u - 9u * 20u - 200u);
    EXPECT_FLOAT_EQ(v->flashTime, 0.0f);
}

TEST_F(SpecialMoveTest, TugOfWarPressesAndTheSinkingMeter)
{
    AddMove().flags = kSmTugOfWar;
    Length(10, 3000.0f);
    CharacterInstance* a = Make(1, false);
    CharacterInstance* v = Make(2, true, 0.0f, 1.0f);
    a->hitPoints = 4;
    a->maxHitPoints = 4;
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    SetFrame(a, 1.0f);
    EXPECT_FLOAT_EQ(a->specialMove.meter, 0.5f);
    v->typeBlock.control->requested = kAttack;
    SpecialMove_UpdateAttacker(a, 0);
    const float ft = Game_FrameTime;
    EXPECT_NEAR(a->specialMove.meter, 0.5f - (0.0375f + 0.0875f) * ft + 0.07f + 0.03f, 2e-3f);
    v->typeBlock.control->requested = 0;
    const float before = a->specialMove.meter;
    for (int i = 0; i < 64; ++i)
        SpecialMove_UpdateAttacker(a, 0);
    EXPECT_LE(a->specialMove.meter, before - 0.0875f);
    // Presses win for the victim: the attacker recoils and lets go.
    v->typeBlock.control->requested = kAttack;
    for (int i = 0; i < 40 && a->typeBlock.action.id != -1 && v->typeBlock.action.id != -1; ++i)
        SpecialMove_UpdateAttacker(a, 0);
    EXPECT_EQ(v->typeBlock.action.id, -1);
    EXPECT_EQ(a->typeBlock.action.id, kActionRecoil);
    EXPECT_FLOAT_EQ(a->velocity[1], 1.8f) << "thrown back and up";
}

// ---- targeting -----------------------------------------------------------------

TEST_F(SpecialMoveTest, AQuickTapTargetsTheNearestAlignedAndALateReleaseTheSlotTarget)
{
    SpecialMove& aim = AddMove();
    aim.flags = kSmTargeting;
    aim.phase = 0;
    SpecialMove& next = AddMove();
    next.phase = 1;
    next.flags = kSmButtonSpecial; // never found: the phase step fails quietly
    CharacterInstance* a = Make(1, true);
    a->sideFlags = 0x0;
    CharacterInstance* v = Make(2, false, 0.0f, 1.0f);
    v->sideFlags = 0x1;
    // Candidates ahead (+z): one 2 units on, one nearer but 40 degrees off, one
    // behind, one 3.5 units on.
    CharacterInstance* good = Make(3, false, 0.0f, 2.0f);
    CharacterInstance* off = Make(3, false, 1.5f * std::sin(0.698f), 1.5f * std::cos(0.698f));
    CharacterInstance* behind = Make(3, false, 0.0f, -1.0f);
    CharacterInstance* far = Make(3, false, 0.0f, 3.5f);
    for (CharacterInstance* c : {good, off, behind, far}) {
        c->sideFlags = 0x1;
        c->typeBlock.screenPoint[0] = 5.0f;
    }
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 0), 1);
    EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.targeting);
    a->yaw = a->targetYaw = 0;
    SpecialMove_UpdateAttacker(a, 0);
    EXPECT_EQ(a->targetRecord.object, good);
    EXPECT_EQ(a->targetRecord.word & 0xFu, 2u);

    CharacterInstance* b = Make(1, true);
    CharacterInstance* w = Make(2, false, 0.0f, 1.0f);
    w->sideFlags = 0x1;
    ASSERT_EQ(SpecialMove_Begin(b, w, 0, 0), 1);
    b->yaw = b->targetYaw = 0;
    b->typeBlock.control->words[1] = kAttack;
    for (int i = 0; i < 52; ++i) // 0.8 s held
        SpecialMove_UpdateAttacker(b, 0);
    EXPECT_TRUE(b->specialMove.bits & kSmBitCursorUsed);
    b->typeBlock.control->words[1] = 0;
    const TargetRecord before = b->targetRecord;
    SpecialMove_UpdateAttacker(b, 0);
    // A late release keeps the target it had: no slot target is searched.
    EXPECT_EQ(b->targetRecord.object, before.object);
    EXPECT_NE(b->targetRecord.object, good);
}

// A targeting move's cursor starts where the attacker stands on its view, still; held, it moves
// with the pad and stays inside the screen's safe area.
TEST_F(SpecialMoveTest, TheTargetingCursorStartsOnTheAttackerAndStaysInTheSafeArea)
{
    AddMove().flags = kSmTargeting;
    // The current view projects x by a tenth and puts every point at a height of -0.2.
    RYCAMERA view{};
    RyMtxSetIdentity(view.world);
    RyMtxSetIdentity(view.viewProj);
    view.viewProj[0] = 0.1f;
    view.viewProj[5] = 0.0f;
    view.viewProj[13] = -0.2f;
    RYCAMERA* const keptView = GameFramework_GetViewCamera(nullptr, 0);
    GameFramework_SetViewCamera(nullptr, &view, 0, 0);
    CharacterInstance* a = Make(1, true, 3.0f, 0.0f);
    CharacterInstance* v = Make(2, false, 3.0f, 1.0f);
    v->sideFlags = 0x1;
    a->specialMove.cursorVelocity[0] = 5.0f;
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 0), 1);
    EXPECT_FLOAT_EQ(a->specialMove.cursor[0], 0.3f);
    EXPECT_FLOAT_EQ(a->specialMove.cursor[1], -0.2f);
    EXPECT_EQ(a->specialMove.cursorVelocity[0], 0.0f) << "the cursor starts still";
    GameFramework_SetViewCamera(nullptr, keptView, 0, 0);
    a->typeBlock.control->words[1] = kAttack;
    for (int i = 0; i < 20; ++i) // past the quarter second
        SpecialMove_UpdateAttacker(a, 0);
    a->specialMove.cursor[0] = 3.0f; // pushed off the screen
    a->specialMove.cursorVelocity[0] = 1.0f;
    SpecialMove_UpdateAttacker(a, 0);
    EXPECT_FLOAT_EQ(a->specialMove.cursor[0], 0.85f);
    EXPECT_EQ(a->specialMove.cursorVelocity[0], 0.0f);
}

// ---- the victim ----------------------------------------------------------------

TEST_F(SpecialMoveTest, AKillFrameKillsOrWithForceStunStunsWithKind29)
{
    SpecialMove& m = AddMove();
    m.killFrame = 30;
    for (int stun = 0; stun < 2; ++stun) {
        gGameConfig.specialMovesForceStun = uint8_t(stun);
        CharacterInstance* a = Make(1, true);
        CharacterInstance* v = Make(2, false);
        ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
        EXPECT_FLOAT_EQ(v->typeBlock.action.remaining, 29.0f / 30.0f); // up to the kill frame, from frame 1
        SetFrame(v, 31.0f);
        SetFrame(a, 31.0f);
        v->typeBlock.action.remaining = 0.001f;
        SpecialMove_UpdateVictim(v);
        EXPECT_EQ(v->typeBlock.action.id, -1);
        EXPECT_TRUE(a->specialMove.bits & kSmBitPartnerFree);
        EXPECT_EQ(Dead(v), !stun) << "force stun stuns in place of the kill";
        // The stun holds the move's hit value and plays on the victim's own move animation.
        const CharActionBlock& b = v->typeBlock.action;
        EXPECT_EQ((b.flags2 & 0x200) != 0, stun != 0);
        if (stun) {
            EXPECT_FLOAT_EQ(b.value, 5.0f);
            EXPECT_EQ(b.animation, 11);
            EXPECT_EQ(v->animation.current, 11);
        }
        // The attacker goes on without its partner.
        SpecialMove_UpdateAttacker(a, 0);
        EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.attacker);
    }
}

TEST_F(SpecialMoveTest, OfADoomedSoundAndAHurtFrameOnlyTheEarlierHappens)
{
    for (int hurtFirst = 0; hurtFirst < 2; ++hurtFirst) {
        moves_.clear();
        SpecialMove& m = AddMove();
        m.doomedSoundFrame = hurtFirst ? 10 : 5;
        m.hurtFrame = hurtFirst ? 5 : 10;
        // The victim is heard: its type has no doomed sample of its own, so its grunt stands in.
        game::test::GameSounds sounds({kGameSfxBoyGrunt});
        ASSERT_TRUE(sounds.ok());
        CharacterInstance* a = Make(1, true);
        CharacterInstance* v = Make(2, false);
        ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
        v->stateFlags |= kCharPlayerControlled;
        v->playerIndex = 1;
        for (float f : {6.0f, 11.0f, 20.0f}) {
            SetFrame(v, f);
            SpecialMove_UpdateVictim(v);
        }
        const std::vector<std::string> heard = sounds.TakeStarted();
        const auto doomed = std::count(heard.begin(), heard.end(), game::test::GameSounds::Name(kGameSfxBoyGrunt));
        EXPECT_EQ(doomed, hurtFirst ? 0 : 1);
        EXPECT_EQ(Lost(v), hurtFirst ? 1 : 0);
    }
}

TEST_F(SpecialMoveTest, AThrowWithoutAnAttackerTargetLandsThreeUnitsBehind)
{
    SpecialMove& m = AddMove();
    m.victimSpeed[1] = 4.0f;
    m.victimThrowAction = 12;
    Length(12, 10.0f);
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 1.0f, 1.0f);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 0), 1);
    v->targetYaw = 0; // facing +z: behind is -z
    SpecialMove_ThrowVictim(v);
    const CharActionBlock& b = v->typeBlock.action;
    EXPECT_EQ(b.id, gSpecialMoveActions.dieTargeted);
    EXPECT_EQ(b.animation, 12);
    EXPECT_FLOAT_EQ(b.speed, 4.0f);
    EXPECT_NEAR(b.point[0], 1.0f, 1e-3f);
    EXPECT_NEAR(b.point[2], -2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(b.velocityX, 1.0f);
    EXPECT_EQ(v->hitPoints, 1);
    EXPECT_TRUE(v->specialMove.bits & kSmBitThrown);
    // Not a victim: nothing.
    SpecialMove_ThrowVictim(a);
    EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.attacker);
}

// Each character's step reads its own move animation off its own controller:
// the victim's part counts down only while the victim's controller plays it.
TEST_F(SpecialMoveTest, EachStepReadsItsOwnCharactersMoveAnimation)
{
    AddMove();
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    SetFrame(a, 1.0f);
    v->animation.state = 0;
    v->animation.current = -1; // the victim's controller plays something else
    const float left = v->typeBlock.action.remaining;
    SpecialMove_Step(v, 0);
    EXPECT_FLOAT_EQ(v->typeBlock.action.remaining, left) << "the victim's part waits for its animation";
    SetFrame(v, 1.0f);
    SpecialMove_Step(v, 0);
    EXPECT_FLOAT_EQ(v->typeBlock.action.remaining, left - Game_FrameTime);
    SpecialMove_Step(a, 0);
    EXPECT_FLOAT_EQ(v->typeBlock.action.remaining, left - Game_FrameTime) << "the attacker's step counts none of it";
    EXPECT_EQ(a->typeBlock.action.id, gSpecialMoveActions.attacker);
}

TEST_F(SpecialMoveTest, TheVictimIsPulledToItsPlaceInFrontOfTheAttacker)
{
    SpecialMove& m = AddMove();
    m.distanceApart = 1.5f;
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 0.0f, 3.0f);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    SetFrame(a, 2.0f);
    SetFrame(v, 2.0f);
    SpecialMove_UpdateAttacker(a, 0);
    float rates[3] = {};
    EXPECT_EQ(SpecialMove_VictimHandler(v, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_NEAR(v->velocity[2], (1.5f - 3.0f) * 10.0f, 1e-2f);
    EXPECT_NEAR(v->velocity[0], 0.0f, 1e-2f);
    // Facing the attacker.
    EXPECT_EQ(v->targetYaw, 32768);
    EXPECT_EQ(SpecialMove_AttackerHandler(a, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_FLOAT_EQ(a->desiredVelocity[2], 0.0f);
    EXPECT_EQ(SpecialMove_VictimHandler(a, 0, nullptr, 0.0f, rates), 0u);
}

// The start-up's side-view answer is the victim's camera zone: a victim a
// player stands in a side-view sock is faced across the screen (yaw 16384)
// whichever way it lies.
TEST_F(SpecialMoveTest, AVictimInASideViewSockIsFacedAcrossTheScreen)
{
    AddMove();
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 0.0f, 3.0f); // straight ahead: yaw 0
    std::vector<SockRecord> socks(SOCK_COUNT);
    socks[2].gameFlags = kSockSideView;
    SockRecord* const savedSocks = gGameSocks;
    const uint8_t savedSideView = gLevelSideView;
    CharacterInstance* const savedSlot = PlayerSlots[0];
    gGameSocks = socks.data();
    gLevelSideView = 1;
    v->playerIndex = 0;
    PlayerSlots[0] = v;
    CamPlayer p{};
    ASSERT_TRUE(GameCam_ReadPlayer(0, &p));
    p.sock->sock = 2;
    ASSERT_EQ(SpecialMove_TryStart(a, v, 1, 0), 1);
    const uint16_t sideYaw = a->yaw;
    p.sock->sock = -1;
    PlayerSlots[0] = savedSlot;
    gGameSocks = savedSocks;
    gLevelSideView = savedSideView;
    EXPECT_EQ(sideYaw, 16384);
    EXPECT_EQ(v->yaw, 16384 + 32768);
}

} // namespace

namespace {

using smtest::SpecialMoveTest;

// The file through the file layer, a player's attack press beside a victim,
// the pair's actions and placement, and the kill at the move's kill frame.
TEST_F(SpecialMoveTest, EndToEndFromTheFileToTheKillFrame)
{
    ry::test::FileLayerRoot root;
    root.Write("chars/specialmoves.txt", "; the game's moves\n"
                                         "specialmove_start\n"
                                         "attacker character Hero action grab\n"
                                         "victim character Goon action grabbed\n"
                                         "distance_apart 1.25\n"
                                         "kill_victim_frame 20\n"
                                         "specialmove_end\n");
    // The file's names are the game's: "Hero" and "Goon" are types 1 and 2 of
    // the character list, "grab" and "grabbed" actions 10 and 11.
    CharacterParams params[3];
    CharListEntry list[3];
    const char* names[3] = {"Nobody", "Hero", "Goon"};
    for (int i = 0; i < 3; ++i) {
        RyStrNCpy(list[i].name, names[i], int32_t(sizeof list[i].name));
        list[i].params = &params[i];
    }
    CharListEntry* const savedList = gCharList;
    const int32_t savedListCount = gCharListCount;
    gCharList = list;
    gCharListCount = 3;
    static const char* const kActionNames[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9",
                                               "grab", "grabbed"};
    CharAnim_SetActionNameTables(kActionNames, 12, nullptr);
    std::vector<uint8_t> arena(sizeof(SpecialMove) * 2 + 16);
    uint8_t* cursor = arena.data();
    const int32_t loaded = SpecialMoves_Load("chars\\specialmoves.txt", &cursor, arena.data() + arena.size(), nullptr);
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    gCharList = savedList;
    gCharListCount = savedListCount;
    ASSERT_EQ(loaded, 1);
    Length(10, 45.0f);
    Length(11, 45.0f);

    CharacterInstance* hero = Make(1, true);
    CharacterInstance* goon = Make(2, false, 0.3f, 0.9f);
    hero->scaledRadius = goon->scaledRadius = 0.4f; // the goon within the melee search's reach
    hero->typeBlock.control->requested = kAttack;
    SpecialMove_UpdateAttacker(hero, hero->typeBlock.control->requested);
    ASSERT_EQ(hero->typeBlock.action.id, gSpecialMoveActions.attacker);
    ASSERT_EQ(goon->typeBlock.action.id, gSpecialMoveActions.victim);
    EXPECT_EQ(SpecialMove_Partner(hero), goon);
    EXPECT_EQ(SpecialMove_Partner(goon), hero);
    EXPECT_EQ(hero->specialMove.move, 0);
    EXPECT_EQ(goon->specialMove.move, 0);
    hero->typeBlock.control->requested = 0;

    float frame = 0.0f;
    float rates[3] = {};
    int frames = 0;
    while (goon->typeBlock.action.id == gSpecialMoveActions.victim && frames < 200) {
        SetFrame(hero, frame);
        SetFrame(goon, frame);
        SpecialMove_Step(goon, 0);
        SpecialMove_Step(hero, 0);
        if (SpecialMove_VictimHandler(goon, 0, nullptr, 0.0f, rates))
            for (int i = 0; i < 3; ++i)
                goon->position[i] += goon->velocity[i] * Game_FrameTime;
        frame += 30.0f * Game_FrameTime;
        ++frames;
    }
    // Placed distance_apart in front of the hero, along the hero's yaw.
    const float yawX = std::sin(std::atan2(0.3f, 0.9f)), yawZ = std::cos(std::atan2(0.3f, 0.9f));
    EXPECT_NEAR(goon->position[0], 1.25f * yawX, 0.02f);
    EXPECT_NEAR(goon->position[2], 1.25f * yawZ, 0.02f);
    // Killed at frame 20: two thirds of a second.
    EXPECT_TRUE(Dead(goon));
    EXPECT_NEAR(frames * Game_FrameTime, 20.0f / 30.0f, 2.0f * Game_FrameTime);
    EXPECT_EQ(goon->typeBlock.action.id, -1);
    EXPECT_EQ(hero->typeBlock.action.id, gSpecialMoveActions.attacker);
}

} // namespace

namespace {

using smtest::SpecialMoveTest;

TEST_F(SpecialMoveTest, ANearObstacleMovePullsTheAttackerToTheObstacle)
{
    AddMove().flags = kSmOnlyNearObstacle;
    CharacterInstance* a = Make(1, false);
    CharacterInstance* v = Make(2, false, 0.0f, 1.0f);
    CharacterInstance* owner = Make(3, false, 5.0f, 5.0f);
    CharacterInstance* ownerPartner = Make(3, false, 2.0f, 0.0f);
    owner->typeBlock.action.target = ownerPartner;
    SpecialMoveObstacle obstacle;
    obstacle.point[0] = 2.0f;
    obstacle.point[2] = 2.0f;
    obstacle.owner = owner;
    // Without the victim standing near the obstacle the move is not chosen.
    a->typeBlock.action.object = &obstacle;
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), -1);
    v->specialMove.bits |= kSmBitNearObstacle;
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), 0);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 0), 1);
    a->typeBlock.action.object = &obstacle;
    v->specialMove.bits |= kSmBitNearObstacle;
    float rates[3] = {};
    EXPECT_EQ(SpecialMove_AttackerHandler(a, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_FLOAT_EQ(a->desiredVelocity[0], 10.0f);
    EXPECT_FLOAT_EQ(a->desiredVelocity[2], 10.0f);
    EXPECT_EQ(a->targetYaw, 0); // from the owner's partner towards the point: +z
    // The obstacle's owner gone: the pull is dropped.
    owner->stateFlags = 0;
    EXPECT_EQ(SpecialMove_AttackerHandler(a, 0, nullptr, 0.0f, rates), 1u);
    EXPECT_EQ(a->typeBlock.action.object, nullptr);
    EXPECT_FALSE(v->specialMove.bits & kSmBitNearObstacle);
    EXPECT_FLOAT_EQ(a->desiredVelocity[0], 0.0f);
}

} // namespace

namespace {

using smtest::SpecialMoveTest;

TEST_F(SpecialMoveTest, TheAttackerTurnsBetweenItsRotationFramesAndChainsIntoTheNextPhase)
{
    SpecialMove& first = AddMove();
    first.phase = 0;
    first.attackerTurn = 8192;
    first.attackerRotFrames[0] = 10;
    first.attackerRotFrames[1] = 20;
    SpecialMove& second = AddMove();
    second.phase = 1;
    second.flags = kSmButtonAuto;
    Length(10, 30.0f); // 1 s
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 0.0f, 2.0f);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    EXPECT_EQ(a->specialMove.baseYaw, 0);
    SetFrame(v, 1.0f);
    for (float f : {5.0f, 10.0f, 15.0f, 20.0f, 25.0f}) {
        SetFrame(a, f);
        SpecialMove_UpdateAttacker(a, 0);
        const int32_t want = f < 10.0f ? 0 : (f >= 20.0f ? -8192 : -int32_t((f - 10.0f) / 10.0f * 8192.0f));
        EXPECT_EQ(a->targetYaw, uint16_t(want)) << f;
    }
    // The move runs out: the victim keeps its part for the next phase, which the attacker starts.
    a->typeBlock.action.remaining = 0.001f;
    v->typeBlock.action.remaining = 0.001f;
    SpecialMove_Step(v, 0);
    EXPECT_EQ(v->typeBlock.action.id, gSpecialMoveActions.victim);
    SpecialMove_Step(a, 0);
    EXPECT_EQ(a->specialMove.move, 1);
    EXPECT_EQ(v->specialMove.move, 1);
    EXPECT_EQ(a->specialMove.chain, 2);
    EXPECT_EQ(SpecialMove_Partner(a), v);
    EXPECT_EQ(SpecialMove_GetPhase(v), 1);
}

TEST_F(SpecialMoveTest, AKillRewardsByPhaseAndAnInvulnerablePlayerOnlyHurts)
{
    pickup_test::StudsInFlight studs;
    SpecialMove& plain = AddMove();
    plain.killFrame = 5;
    SpecialMove& phased = AddMove();
    phased.killFrame = 5;
    phased.phase = 0;
    CharacterInstance* a = Make(1, false);
    CharacterInstance* v = Make(2, false);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    SpecialMove_KillVictim(a, v);
    EXPECT_EQ(studs.Value(), 10u) << "a plain move's reward";
    studs.Clear();
    CharacterInstance* w = Make(2, false);
    ASSERT_EQ(SpecialMove_Begin(Make(1, false), w, 1, 1), 1);
    SpecialMove_KillVictim(SpecialMove_Partner(w), w);
    EXPECT_EQ(studs.Value(), 100u) << "a phased move's reward";
    EXPECT_TRUE(Dead(v));
    EXPECT_TRUE(Dead(w));
    CharacterInstance* p = Make(1, true);
    p->typeBlock.protectionTime = 1.0f; // invulnerable a while yet
    CharacterInstance* x = Make(2, false);
    ASSERT_EQ(SpecialMove_Begin(p, x, 0, 1), 1);
    SpecialMove_KillVictim(p, x);
    EXPECT_FALSE(Dead(x));
    EXPECT_EQ(Lost(x), 1);
}

} // namespace

namespace {

using smtest::SpecialMoveTest;

TEST_F(SpecialMoveTest, VoiceLinesAtTheSoundTimeAndTheHurtFlash)
{
    SpecialMove& m = AddMove();
    m.sound = 7;
    m.soundDelay = 12; // compared with the animation frame
    m.victimSpeed[1] = 1.0f;
    m.hurtFlashPeriod = 0.2f;
    gGameConfig.loseCoinsWhenDamaged = 1;
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 0.0f, 1.0f);
    GiveStuds(v, 1, 1000);
    pickup_test::StudsInFlight studs;
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    // Both are heard in their own voices: the attacker's grunt, the victim's hurt cry.
    game::test::GameSounds sounds({kGameSfxBoyGrunt, kGameSfxBoyHurt});
    ASSERT_TRUE(sounds.ok());
    v->stateFlags |= kCharPlayerControlled;
    v->playerIndex = 1;
    const std::string grunt = game::test::GameSounds::Name(kGameSfxBoyGrunt);
    const std::string hurt = game::test::GameSounds::Name(kGameSfxBoyHurt);
    float rates[3] = {};
    SetFrame(a, 11.99f);
    SetFrame(v, 11.99f);
    SpecialMove_AttackerHandler(a, 0, nullptr, 0.0f, rates);
    SpecialMove_VictimHandler(v, 0, nullptr, 0.0f, rates);
    std::vector<std::string> heard = sounds.TakeStarted();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), grunt), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), hurt), 1);
    SetFrame(a, 12.5f);
    SetFrame(v, 12.5f);
    SpecialMove_AttackerHandler(a, 0, nullptr, 0.0f, rates);
    SpecialMove_VictimHandler(v, 0, nullptr, 0.0f, rates);
    heard = sounds.TakeStarted();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), grunt), 0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), hurt), 0);
    // Past the flash period (progress = frame x 30 x frame time) the victim flashes and drops studs once.
    SpecialMove_UpdateAttacker(a, 0);
    EXPECT_EQ(studs.Value(), 200u) << "a loss of severity 3";
    EXPECT_FLOAT_EQ(v->flashTime, 0.2f);
    SpecialMove_UpdateAttacker(a, 0);
    EXPECT_EQ(studs.Value(), 200u);
}

// The game's own neighbours put in by the start-up: the pair plays the move on
// the characters' animation controllers and the move's frame is read back from them.
TEST_F(SpecialMoveTest, TheStartUpDefaultsPlayTheMoveOnTheAnimationControllers)
{
    AddMove();
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 0.0f, 1.0f);
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    EXPECT_EQ(v->animation.current, 11) << "the victim's animation starts at once";
    EXPECT_EQ(a->animation.next, 10) << "the attacker blends into its own";
    float frame = -1.0f;
    v->animation.frame = 7.0f;
    EXPECT_EQ(SpecialMove_GetAnimFrame(v, &frame), 1);
    EXPECT_FLOAT_EQ(frame, 7.0f);
    EXPECT_EQ(SpecialMove_GetAnimFrame(a, &frame), 0) << "not playing its action yet";
    a->animation.current = 10;
    a->animation.frame = 3.0f;
    EXPECT_EQ(SpecialMove_GetAnimFrame(a, &frame), 1);
    EXPECT_FLOAT_EQ(frame, 3.0f);
    // The victim's step reads the same frame: its part runs on while frames remain.
    SpecialMove_UpdateVictim(v);
    EXPECT_EQ(v->typeBlock.action.id, gSpecialMoveActions.victim);
}

// A move for the holders of an item: the start-up's held-item answer is the item type's id, and
// a character holding nothing holds no item (not the first type).
TEST_F(SpecialMoveTest, AMoveForAnItemNeedsTheAttackerToHoldIt)
{
    SpecialMove& m = AddMove();
    m.attackerItems = 1; // the first item type
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false);
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), -1) << "empty-handed";
    ItemType type;
    type.typeId = 0;
    GizItem item;
    item.type = &type;
    ItemSlot slot;
    slot.item = &item;
    a->typeBlock.items.current = &slot;
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), 0);
    type.typeId = 1;
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), -1) << "another item";
    a->typeBlock.items.current = nullptr;
}

// A move whose victim pushes players away shoves a player standing beside the victim while the
// victim's part runs.
TEST_F(SpecialMoveTest, AVictimThatPushesPlayersAwayShovesTheOnesBesideIt)
{
    SpecialMove& m = AddMove();
    m.options |= kSmOptPushPlayers;
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false);
    v->scaledRadius = 1.0f;
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    CharacterInstance* const savedPool = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    auto bystander = std::make_unique<CharacterInstance>();
    bystander->playerIndex = 0;
    bystander->stateFlags = kCharStateMask;
    bystander->position[0] = 0.5f;
    for (int i = 0; i < 3; ++i) {
        bystander->boxMin[i] = bystander->position[i] - 0.25f;
        bystander->boxMax[i] = bystander->position[i] + 0.25f;
    }
    gCharacterInstances = bystander.get();
    gCharacterCount = 1;
    SetFrame(v, 1.0f);
    SpecialMove_UpdateVictim(v);
    EXPECT_EQ(v->typeBlock.action.id, gSpecialMoveActions.victim);
    EXPECT_GT(bystander->velocity[0], 0.0f) << "pushed away from the victim";
    gCharacterInstances = savedPool;
    gCharacterCount = savedCount;
}

// The targeting search on the real level: a target behind a wall is still found but marked
// blocked by the sight ray between the two characters' middles.
class SpecialMoveSightTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
            MakeScene();
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld_);
        CharacterLevelTest::TearDown();
    }
    CharacterInstance* Standing(float z, uint32_t side)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->position[1] = 1.0f;
        c->position[2] = z;
        c->boxMin[1] = 1.0f;
        c->boxMax[1] = 2.0f;
        c->sideFlags = side;
        return c;
    }
    KineScene* previousWorld_ = nullptr;
};

TEST_F(SpecialMoveSightTest, ATargetBehindAWallIsMarkedBlocked)
{
    CharacterInstance* ch = Standing(0.0f, 0);
    CharacterInstance* target = Standing(2.0f, 1);
    ASSERT_EQ(SpecialMove_TargetSearch(ch, 0), 1);
    EXPECT_EQ(ch->targetRecord.object, target);
    EXPECT_EQ(ch->targetRecord.word & 0x10u, 0u) << "in clear sight";
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(2, 3, 0.1f, 0), KineIdentityAt(0, 1, 1), 0.0f);
    wall->layer = 5;
    scene->AddEntity(wall);
    owned.push_back(wall);
    ASSERT_EQ(SpecialMove_TargetSearch(ch, 0), 1);
    EXPECT_EQ(ch->targetRecord.object, target);
    EXPECT_EQ(ch->targetRecord.word & 0x10u, 0x10u) << "behind the wall";
}

// In cursor mode a far target (4 m or more) is never tested for line of sight:
// behind the same wall it stays clear, while a near one is marked blocked.
TEST_F(SpecialMoveSightTest, AFarCursorTargetIsNeverTestedForLineOfSight)
{
    CharacterInstance* ch = Standing(0.0f, 0);
    CharacterInstance* nearTarget = Standing(3.0f, 1);
    CharacterInstance* farTarget = Standing(6.0f, 1);
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(2, 3, 0.1f, 0), KineIdentityAt(0, 1, 1), 0.0f);
    wall->layer = 5;
    scene->AddEntity(wall);
    owned.push_back(wall);
    farTarget->typeBlock.screenPoint[0] = 0.05f;
    nearTarget->typeBlock.screenPoint[0] = 5.0f;
    ASSERT_EQ(SpecialMove_TargetSearch(ch, 1), 1);
    EXPECT_EQ(ch->targetRecord.object, farTarget);
    EXPECT_EQ(ch->targetRecord.word, 2u | 0x20u) << "far: never tested";
    farTarget->typeBlock.screenPoint[0] = 5.0f;
    nearTarget->typeBlock.screenPoint[0] = 0.0f;
    ASSERT_EQ(SpecialMove_TargetSearch(ch, 1), 1);
    EXPECT_EQ(ch->targetRecord.object, nearTarget);
    EXPECT_EQ(ch->targetRecord.word, 2u | 0x10u) << "near: behind the wall";
    nearTarget->typeBlock.screenPoint[0] = 5.0f;
    EXPECT_EQ(SpecialMove_TargetSearch(ch, 1), 0) << "none near the cursor";
    EXPECT_EQ(ch->targetRecord.word, 1u);
}

// The room probe beside a held victim on the real level: of the three
// directions it cycles through (ahead, left, right of the attacker), only the
// one into the wall finds no room; an exempt pair always has room.
TEST_F(SpecialMoveSightTest, AHeldVictimHasNoRoomOnlyTowardsAWall)
{
    SpecialMove move;
    move.victimCollisionLocator = 3;
    const SpecialMoveTable savedMoves = gSpecialMoves;
    gSpecialMoves.records = &move;
    gSpecialMoves.count = 1;
    CharacterInstance* a = Standing(-1.0f, 0);
    CharacterInstance* v = Standing(0.0f, 1);
    a->yaw = 0; // facing +z, towards the wall
    v->specialMove.move = 0;
    v->scaledRadius = 0.5f;
    v->typeBlock.locators[3][12] = 0.0f;
    v->typeBlock.locators[3][13] = 1.5f;
    v->typeBlock.locators[3][14] = 0.0f;
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(2, 3, 0.1f, 0), KineIdentityAt(0, 1, 1), 0.0f);
    wall->layer = 5;
    scene->AddEntity(wall);
    owned.push_back(wall);
    int32_t blocked = 0;
    for (int32_t i = 0; i < 3; ++i)
        blocked += SpecialMove_RoomBlocked(a, v);
    EXPECT_EQ(blocked, 1) << "only the probe ahead meets the wall";
    v->stateFlags |= 1u << 20;
    blocked = 0;
    for (int32_t i = 0; i < 3; ++i)
        blocked += SpecialMove_RoomBlocked(a, v);
    EXPECT_EQ(blocked, 0) << "an exempt pair";
    gSpecialMoves = savedMoves;
}

} // namespace

// The start-up's answers from the types' own flags: a victim of a type that keeps
// its facing is not turned to its attacker, and an untargetable type (unless it is
// also always targetable) is passed over by the targeting search.
TEST_F(SpecialMoveTest, TheTypesFlagsKeepAFacingAndHideATarget)
{
    AddMove();
    CharacterParams keeperParams, plainParams;
    keeperParams.flagWords[kFlagWordD] = 1u << 2; // "wall_shuffle_face_wall"
    CharListEntry keeper{}, plain{};
    keeper.params = &keeperParams;
    plain.params = &plainParams;

    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false, 0.0f, 1.0f);
    v->entry = &keeper;
    v->yaw = v->targetYaw = 1234;
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    EXPECT_EQ(v->yaw, 1234) << "a type that keeps its facing";
    SpecialMove_End(v);
    SpecialMove_End(a);
    v->entry = &plain;
    ASSERT_EQ(SpecialMove_Begin(a, v, 0, 1), 1);
    EXPECT_EQ(v->yaw, uint16_t(a->yaw + 0x8000)) << "turned to face its attacker";
    SpecialMove_End(v);
    SpecialMove_End(a);

    CharacterInstance* t = Make(2, false, 0.0f, 2.0f);
    t->sideFlags = 1; // the other side
    t->entry = &plain;
    a->yaw = a->targetYaw = 0;
    v->stateFlags = 0; // out of the search
    EXPECT_EQ(SpecialMove_TargetSearch(a, 0), 1);
    plain.kindFlags |= 1u << 19; // "untargetable"
    EXPECT_EQ(SpecialMove_TargetSearch(a, 0), 0);
    plainParams.flagWords[kFlagWordF] |= 1u << 14; // "always_targetable"
    EXPECT_EQ(SpecialMove_TargetSearch(a, 0), 1);
}

// The current area's boss character is a boss: a move without
// "can_use_on_boss" is never chosen against it.
TEST_F(SpecialMoveTest, OnlyABossMoveIsChosenAgainstTheAreasBoss)
{
    SpecialMove& m = AddMove();
    CharacterInstance* a = Make(1, true);
    CharacterInstance* v = Make(2, false);
    WorldInfo* const savedWorld = gCurrentWorld;
    WorldInfo world;
    AreaRecord area;
    area.bossChar = 2;
    world.area = &area;
    gCurrentWorld = &world;
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), -1) << "the victim is the area's boss";
    m.flags |= kSmCanUseOnBoss;
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), 0);
    m.flags &= ~kSmCanUseOnBoss;
    area.bossChar = 3;
    EXPECT_EQ(SpecialMove_Find(a, v, 0, 0, 1), 0) << "another character is the boss";
    gCurrentWorld = savedWorld;
}
