/*
 * Checks the targeting rules one by one on made characters placed in front of, behind or beside a
 * searcher. Table tests set up a rule, run Character_FindAttackTarget and compare the result with
 * the expected candidate; the later tests cover the stick cone, the order of sources in
 * Character_AcquireAttackTarget and the cone search. The targeting switches are global, so the
 * fixture resets them before each test and restores them afterwards.
 */
#include "game/characters/AttackTargets.h"

#include "game/actions/Combo.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// The rules beyond presence, sides, height, distance and facing, on characters
// the game made: the targeting switches, the lock-on and remembered-target
// records, teams, vehicle types and the stick cone.
class AttackTargetRulesTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        chartest::CharacterMakeTest::SetUp();
        savedSwitches_ = gAttackTargetSwitches;
        // The defaults leave targeting on, the stick cone off and vehicles allowed; a test changes
        // only the switch it is about.
        gAttackTargetSwitches = AttackTargetSwitches{};
    }
    void TearDown() override
    {
        gAttackTargetSwitches = savedSwitches_;
        chartest::CharacterMakeTest::TearDown();
    }
    // A character of the type at (x, z), facing +z, as tall as the others.
    CharacterInstance* At(int32_t type, float x, float z, uint32_t side = 0)
    {
        CharacterInstance* ch = Make(type, x, z);
        ch->position[0] = x, ch->position[1] = 0.0f, ch->position[2] = z;
        // Equal boxes keep the height rule from dropping anyone, so tests can lift a character out
        // of range by its position alone.
        ch->boxMin[1] = 0.0f;
        ch->boxMax[1] = 2.0f;
        ch->targetYaw = 0;
        ch->typeBlock.action.id = -1;
        ch->sideFlags = side;
        // Outside the player slots by default, so side filter 2 drops this character until a test
        // gives it an index.
        ch->playerIndex = -1;
        return ch;
    }
    // The searcher of player slot 0, with a pad.
    CharacterInstance* Player(float x, float z)
    {
        CharacterInstance* ch = At(0, x, z);
        // The slot index and the flag are separate marks: the stick cone rule reads the index,
        // while the filters that depend on player control ask about control.
        ch->playerIndex = 0;
        ch->stateFlags |= kCharPlayerControlled;
        ch->typeBlock.control = &pad;
        return ch;
    }
    // The player's control points here, so a test moves the stick by writing to this pad after
    // making the player.
    GamePadState pad;

private:
    AttackTargetSwitches savedSwitches_;
};

TEST_F(AttackTargetRulesTest, EachRuleTakesOrLeavesItsCandidate)
{
    // One rule per row. Arrange is a plain function pointer, so its lambdas capture nothing and
    // get the type params as an argument.
    struct Case {
        const char* rule;
        // Sets the rule up on the searcher and the two candidates; the near
        // one stands at 1, the far one at 2 straight ahead.
        void (*arrange)(CharacterInstance* s, CharacterInstance* nearOne, CharacterInstance* farOne,
                        CharacterParams* params);
        bool aiSearcher;
        int32_t kind, sideFilter;
        uint32_t flags;
        int expected; // 0 none, 1 the near one, 2 the far one
    };
    const Case cases[] = {
        {"no rule: the nearest", [](auto*, auto*, auto*, auto*) {}, false, 0, 0, 0, 1},
        {"the no-targeting switch", [](auto*, auto*, auto*, auto*) { gAttackTargetSwitches.noTargeting = 1; }, false,
         0, 0, 0, 0},
        {"a lock-on holder's plain search takes the other side only",
         [](CharacterInstance* s, auto*, CharacterInstance* f, auto*) {
             // The near one keeps side 0 and is dropped, leaving the baddie at 2.
             s->holdsLockOn = 1;
             f->sideFlags = kCharSideBaddie;
         },
         false, 0, 0, 0, 2},
        {"flag bit 0 lifts the lock-on side rule",
         [](CharacterInstance* s, auto*, CharacterInstance* f, auto*) {
             // The same setup as the row before with bit 0 passed in, so the nearer one comes
             // back.
             s->holdsLockOn = 1;
             f->sideFlags = kCharSideBaddie;
         },
         false, 0, 0, 1, 1},
        {"a kind other than 0 sets flag bit 0",
         [](CharacterInstance* s, auto*, CharacterInstance* f, auto*) {
             s->holdsLockOn = 1;
             f->sideFlags = kCharSideBaddie;
         },
         false, 3, 0, 0, 1},
        {"a computer searcher locked on one looks at that one alone",
         [](CharacterInstance* s, auto*, CharacterInstance* f, auto*) {
             // The searcher goes to the baddie side because the candidates have side 0. On the
             // same side, the team rule would drop both and hide the lock-on.
             s->sideFlags = kCharSideBaddie;
             s->holdsLockOn = 1;
             s->lockOnTarget = f;
         },
         true, 1, 0, 0, 2},
        {"a lock-on naming no one: the whole list",
         [](CharacterInstance* s, auto*, auto*, auto*) {
             // lockOnTarget stays null from the reset, so the search is not narrowed to one
             // character.
             s->sideFlags = kCharSideBaddie;
             s->holdsLockOn = 1;
         },
         true, 1, 0, 0, 1},
        {"a computer searcher leaves its own team",
         [](CharacterInstance* s, CharacterInstance* n, CharacterInstance* f, auto*) {
             // Neutral differs from baddie in the team bits, so the far one is an opponent and the
             // near one a team mate.
             s->sideFlags = n->sideFlags = kCharSideBaddie;
             f->sideFlags = kCharSideNeutral;
         },
         true, 1, 0, 0, 2},
        {"one that fights anyone is no team mate",
         [](CharacterInstance* s, CharacterInstance* n, auto*, auto*) {
             s->sideFlags = kCharSideBaddie;
             // The bit on the candidate alone is enough, since the rule joins both characters'
             // flags before testing it.
             n->sideFlags = kCharSideBaddie | (1u << 16);
         },
         true, 1, 0, 0, 1},
        {"a player searcher has no team rule",
         [](auto*, CharacterInstance* n, auto*, auto*) { n->sideFlags = 0; }, false, 1, 0, 0, 1},
        {"a vehicle type with the vehicle-target switch off",
         [](auto*, auto*, auto*, CharacterParams* params) {
             // The near one was made with type 1, so these params reach it and not the far one of
             // type 2.
             params[1].traits |= kTypeVehicle;
             gAttackTargetSwitches.vehicleTargets = 0;
         },
         false, 0, 0, 0, 2},
        {"a vehicle type with the switch on",
         [](auto*, auto*, auto*, CharacterParams* params) { params[1].traits |= kTypeVehicle; }, false, 0,
         0, 0, 1},
    };
    CharacterInstance* const player = Player(0.0f, 0.0f);
    CharacterInstance* const ai = At(0, 0.0f, 0.0f);
    CharacterInstance* const nearOne = At(1, 0.0f, 1.0f);
    CharacterInstance* const farOne = At(2, 0.0f, 2.0f);
    ASSERT_TRUE(player && ai && nearOne && farOne);
    // Indexed by Case::expected, so the order here must match the 0, 1 and 2 used in the table.
    CharacterInstance* const want[] = {nullptr, nearOne, farOne};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rule);
        // Traits, switches, sides and lock-ons go back to plain before each row, since a row sets
        // only what it needs and would otherwise inherit the one before.
        for (CharacterParams& p : world.params)
            p.traits = 0;
        gAttackTargetSwitches = AttackTargetSwitches{};
        for (CharacterInstance* ch : {player, ai, nearOne, farOne}) {
            ch->sideFlags = 0;
            ch->holdsLockOn = 0;
            ch->lockOnTarget = nullptr;
        }
        CharacterInstance* s = k.aiSearcher ? ai : player;
        (k.aiSearcher ? player : ai)->position[1] = 100.0f; // the other searcher is out of reach
        // The searcher in use may have been lifted to 100 by an earlier row, so it is brought back
        // to the ground.
        s->position[1] = 0.0f;
        k.arrange(s, nearOne, farOne, world.params.data());
        EXPECT_EQ(Character_FindAttackTarget(s, 5.0f, 0.0f, k.kind, k.sideFilter, k.flags), want[k.expected]);
    }
}

TEST_F(AttackTargetRulesTest, BusyAndDyingCandidatesAreLeft)
{
    const FixedActionIds saved = gFixedActions;
    // Distinct ids, so each row below can match one fixed action and no other.
    gFixedActions.landLunge = 130;
    gFixedActions.landSlam = 131;
    gFixedActions.grapple = 132;
    gFixedActions.grappleCatch = 133;
    CharacterInstance* s = Player(0.0f, 0.0f);
    CharacterInstance* o = At(1, 0.0f, 1.0f);
    struct Case {
        int16_t action;
        uint8_t state;
        int32_t kind;
        bool taken;
    };
    // Rows come in pairs around a limit: jump state 2 is taken but 3 is not, dying in the air is
    // taken by kind 0 but not kind 1, and the stunned are left by kind 3 at phase 0 but taken at
    // phase 1.
    const Case cases[] = {
        {-1, 0, 0, true},
        {kActionJump, 2, 0, true},
        {kActionJump, 3, 0, false},
        {kActionJump, 4, 1, false},
        {kActionZipUp, 0, 0, false},
        {130, 0, 0, false},
        {131, 0, 3, false},
        {132, 0, 0, false},
        {133, 0, 1, false},
        {kActionDieAir, 0, 0, true},
        {kActionDieAir, 0, 1, false},
        {kActionDieTargeted, 0, 3, false},
        {kActionStunned, 0, 0, true},
        {kActionStunned, 0, 1, true},
        {kActionStunned, 0, 3, false},
        {kActionStunned, 1, 3, true},
    };
    for (const Case& k : cases) {
        o->typeBlock.action.id = k.action;
        o->typeBlock.action.subState = k.state;
        EXPECT_EQ(Character_FindAttackTarget(s, 5.0f, 0.0f, k.kind, 0, 0), k.taken ? o : nullptr)
            << "action " << k.action << " state " << int(k.state) << " kind " << k.kind;
    }
    // A computer searcher leaves the stunned at any phase for any kind but 0.
    CharacterInstance* ai = At(2, 0.0f, -1.0f, kCharSideBaddie);
    // The player is also ahead of the new searcher and nearer than o, so it is moved away or it
    // would be the answer.
    s->position[1] = 100.0f;
    o->typeBlock.action.id = kActionStunned;
    o->typeBlock.action.subState = 1;
    EXPECT_EQ(Character_FindAttackTarget(ai, 5.0f, 0.0f, 1, 0, 0), nullptr);
    // Kind 0 leaves the busy test before the stunned rule, so the same character is taken.
    EXPECT_EQ(Character_FindAttackTarget(ai, 5.0f, 0.0f, 0, 0, 0), o);
    gFixedActions = saved;
}

TEST_F(AttackTargetRulesTest, TheStickConeKeepsToTheStickSideDuringALaterHit)
{
    CharacterInstance* s = Player(0.0f, 0.0f);
    CharacterInstance* other = At(1, -1.0f, 0.0f); // on the left, behind the stick
    other->playerIndex = 1;
    other->stateFlags |= kCharPlayerControlled;
    // The slot index satisfies filter 2, and the baddie side keeps filter 1 from dropping it as a
    // player.
    other->sideFlags = kCharSideBaddie; // an opponent in either side filter
    pad.stickMagnitude = 1.0f;
    // A quarter of the 65536 turn. The candidate at x = -1 then gives a dot of -1, behind the
    // stick.
    pad.stickAngle = 16384; // +x
    s->typeBlock.action.id = kActionCombo;
    s->comboHit = 1;
    EXPECT_EQ(Character_FindAttackTarget(s, 5.0f, 0.0f, 1, 2, 0), other) << "a later combo hit takes one behind";
    gAttackTargetSwitches.stickCone = 1;
    EXPECT_EQ(Character_FindAttackTarget(s, 5.0f, 0.0f, 1, 2, 0), nullptr) << "the stick points away from it";
    // With filter 1 the cone rule is off, so the later hit goes back to ignoring facing.
    EXPECT_EQ(Character_FindAttackTarget(s, 5.0f, 0.0f, 1, 1, 0), other) << "only side filter 2 has the cone";
    other->position[0] = 1.0f;
    EXPECT_EQ(Character_FindAttackTarget(s, 5.0f, 0.0f, 1, 2, 0), other);
}

TEST_F(AttackTargetRulesTest, TheRememberedTargetStandsInForTheSearch)
{
    CharacterInstance* s = Player(0.0f, 0.0f);
    CharacterInstance* ahead = At(1, 0.0f, 0.5f);
    // Behind the player and at a squared distance of 9, beyond the range of 1, so no search could
    // return it; it can only come from the record.
    CharacterInstance* kept = At(2, 0.0f, -3.0f);
    s->rememberedTarget = kept;
    // Not the real distance: the record is used as it stands, and the same 0.8 is handed on as the
    // result's distance.
    s->rememberedDistSq = 0.8f;
    EXPECT_EQ(Character_AcquireAttackTarget(s, 0, 1, 1.0f), 1);
    EXPECT_EQ(s->typeBlock.action.target, kept);
    EXPECT_FLOAT_EQ(gAttackTargetDistSq, 0.8f);

    // The comparison is strict, so a record equal to the range is passed over and the search finds
    // the one ahead.
    s->rememberedDistSq = 1.0f; // not less than the range
    EXPECT_EQ(Character_AcquireAttackTarget(s, 0, 1, 1.0f), 1);
    EXPECT_EQ(s->typeBlock.action.target, ahead);

    s->rememberedDistSq = 0.8f;
    gAttackTargetSwitches.noTargeting = 1;
    // The switch stops both the record and the attack search. The cone search does not read it, so
    // the same character comes back with result 2.
    EXPECT_EQ(Character_AcquireAttackTarget(s, 0, 1, 1.0f), 2) << "no targeting: only the cone still looks";
    EXPECT_EQ(s->typeBlock.action.target, ahead);
    gAttackTargetSwitches.noTargeting = 0;

    // The stick's first search still comes before the record.
    pad.stickMagnitude = 1.0f;
    pad.stickAngle = 0;
    // Search mode 0 with the stick pushed ahead searches first and returns at once, although the
    // record is usable again.
    EXPECT_EQ(Character_AcquireAttackTarget(s, 0, 0, 1.0f), 1);
    EXPECT_EQ(s->typeBlock.action.target, ahead);
}

TEST_F(AttackTargetRulesTest, TheConeLeavesTheOtherSideAndVehicles)
{
    CharacterInstance* s = Player(0.0f, 0.0f);
    // The three stand in line at squared distances 1, 4 and 9. Lifting one rule at a time moves
    // the answer from the farthest to the nearest.
    CharacterInstance* sided = At(1, 0.0f, 1.0f, kCharSideBaddie);
    CharacterInstance* vehicle = At(2, 0.0f, 2.0f);
    CharacterInstance* plain = At(3, 0.0f, 3.0f);
    // The vehicle-target switch is still on here, which shows that the cone leaves vehicle types
    // regardless of it.
    world.params[2].traits |= kTypeVehicle;
    EXPECT_EQ(Character_FindNearestInCone(s, 5.0f, 8192), plain);
    EXPECT_FLOAT_EQ(gConeTargetDistSq, 9.0f);
    world.params[2].traits = 0;
    EXPECT_EQ(Character_FindNearestInCone(s, 5.0f, 8192), vehicle);
    sided->sideFlags = 0;
    EXPECT_EQ(Character_FindNearestInCone(s, 5.0f, 8192), sided);
}

} // namespace
