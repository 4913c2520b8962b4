#include "game/characters/CharacterContacts.h"
#include "game/actions/MagicPushKnock.h"
#include "game/actions/ActionTypes.h"
#include "game/combat/Blasts.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/characters/Flattening.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include <cmath>
#include <functional>
#include <numeric>
#include <string>

using chartest::CharacterLevelTest;
using chartest::Calls;

namespace {

class CharacterContactsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gContactActions);
        Keep(gVehicleAreaFlag);
        Keep(gCharacterBumpBlend);
        gVehicleAreaFlag = 0;
        gCharacterBumpBlend = Math_LerpFrameScaled;
        Game_FrameTime = 1.0f / 60.0f;
        gContactActions.inBarrel = 70;
    }
    CharacterInstance* Live(int32_t typeIndex = 0)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->framesAlive = 5;
        c->typeBlock.action.id = -1;
        c->entry = &entries[typeIndex];
        c->hitPoints = 6;
        c->blockerBody = nullptr;
        return c;
    }
    void Pass() { Characters_ContactPass(); }
    // A character half a unit round, its box about its centre at the point.
    static void Round(CharacterInstance* c, float x, float z)
    {
        c->halfWidth = c->halfHeight = 0.5f;
        const float at[3] = {x, 0.5f, z};
        for (int32_t k = 0; k < 3; ++k) {
            c->centre[k] = c->previousCentre[k] = at[k];
            c->boxMin[k] = at[k] - 0.5f;
            c->boxMax[k] = at[k] + 0.5f;
        }
    }
    // Whether the bump solver paired the character with another this pass.
    static bool Took(const CharacterInstance* c) { return c->contactMask != 0; }
};

TEST_F(CharacterContactsTest, WhoTakesPart)
{
    CharacterInstance* fresh = Live();
    fresh->framesAlive = 1;
    CharacterInstance* old = Live();
    CharacterInstance* ghost = Live(1);
    params[1].traits |= kTypeGhost;
    CharacterInstance* barrelGhost = Live(1);
    barrelGhost->typeBlock.action.id = 70;
    // All four overlap, side by side: only those taking part are paired.
    float x = 0.0f;
    for (CharacterInstance* c : {fresh, old, ghost, barrelGhost}) {
        Round(c, x, 0.0f);
        x += 0.25f;
    }
    Pass();
    EXPECT_FALSE(Took(fresh));
    EXPECT_TRUE(Took(old));
    EXPECT_FALSE(Took(ghost));
    EXPECT_TRUE(Took(barrelGhost));
}

TEST_F(CharacterContactsTest, AHeldCharacterPassesThroughItsHolderAndTheSetsAre32Bit)
{
    CharacterInstance* holder = Live();
    CharacterInstance* held = Live();
    held->pairingRole = 2;
    held->pairPartner = holder;
    gContactActions.flatten = 71;
    CharacterInstance* flattener5 = Live();
    flattener5->typeBlock.action.id = 71;
    std::vector<CharacterInstance*> filler;
    while (gCharacterCount < 40)
        filler.push_back(Live());
    CharacterInstance* flattener40 = Live();
    flattener40->typeBlock.action.id = 71;
    ASSERT_EQ(flattener40->index, 40);
    CharacterInstance* flat = Live(2);
    params[2].traits |= kTypeCanFlatten;
    gFixedActions.specialMoveAttacker = 72;
    CharacterInstance* attacker = Live();
    attacker->typeBlock.action.id = 72;
    attacker->typeBlock.action.target = holder;
    Pass();
    EXPECT_EQ(attacker->bumpExclusion & holder->identity, holder->identity);
    EXPECT_EQ(held->bumpExclusion & holder->identity, holder->identity);
    EXPECT_NE(flat->bumpExclusion & flattener5->identity, 0u);
    EXPECT_EQ(flat->bumpExclusion & flattener40->identity, 0u); // bumped into
}

// A walker above a state-bit-20 character is stacked off it along the line
// between them (the stacking blend, the bit-20 one keeping its speed); a
// player on foot is not, and neither speed is ever limited.
TEST_F(CharacterContactsTest, OnlyAPlayerOnFootStaysOnTopOfABitTwentyCharacter)
{
    CharacterInstance* s = Live();
    s->flags4548 |= 0x100000; // state bit 20
    s->centre[1] = 1.0f;
    CharacterInstance* w = Live();
    w->position[0] = 1.0f; // to the side along +x
    w->position[1] = 1.5f;
    const uint32_t before = w->sideFlags;
    EXPECT_EQ(Character_OnContact(s, w), 0);
    EXPECT_GT(w->velocity[0], 0.0f) << "blended towards 1.5 along +x";
    EXPECT_LT(w->velocity[0], 1.5f);
    EXPECT_FLOAT_EQ(w->push[0], w->velocity[0]);
    EXPECT_FLOAT_EQ(s->velocity[0], 0.0f) << "the bit-20 character keeps its speed";
    EXPECT_EQ(w->sideFlags, before); // put back
    CharacterInstance* p = Live();
    p->stateFlags |= kCharPlayerControlled;
    p->position[0] = 1.0f;
    p->position[1] = 1.5f;
    Character_OnContact(s, p);
    EXPECT_FLOAT_EQ(p->velocity[0], 0.0f) << "a player on foot is not stacked off";
    p->velocity[0] = 50.0f;
    Character_OnContact(s, p);
    EXPECT_FLOAT_EQ(p->velocity[0], 50.0f); // never limited
}

TEST_F(CharacterContactsTest, HurtsOnContactHurtEachOtherOnceAndImmunityStopsADragbomb)
{
    CharacterInstance* a = Live();
    CharacterInstance* b = Live();
    a->flags4556 |= 0x8000;
    b->flags4556 |= 0x8000;
    EXPECT_EQ(Character_OnContact(a, b), 2);
    EXPECT_EQ(a->hitPoints, 4);
    EXPECT_EQ(b->hitPoints, 4);
    a->protectionTimer = b->protectionTimer = 0.0f;
    a->hurtCooldown = b->hurtCooldown = 0.0f;
    EXPECT_EQ(Character_OnContact(a, b), 1) << "still touching";
    EXPECT_EQ(a->hitPoints, 4);

    CharacterInstance* bomb = Live(3);
    params[3].traits |= kTypeDragBomb | kTypeExplodeOnImpact;
    CharacterInstance* immune = Live();
    immune->flags4536 |= 0x40000000;
    Character_OnContact(bomb, immune);
    EXPECT_EQ(bomb->stateFlags >> 24, 0u);
    CharacterInstance* plain = Live();
    Character_OnContact(bomb, plain);
    EXPECT_EQ(bomb->stateFlags >> 24, 3u);
}

// A type that explodes on impact sets off the game's explosion where it stands.
TEST_F(CharacterContactsTest, AnExplodingTypeSetsOffAnExplosionAtItsPosition)
{
    Blasts_Clear();
    const int32_t first = Blasts_NextIndex();
    CharacterInstance* mine = Live(3);
    params[3].traits |= kTypeExplodeOnImpact;
    mine->position[0] = 2.0f, mine->position[2] = -1.0f;
    CharacterInstance* plain = Live();
    EXPECT_EQ(Character_OnContact(mine, plain), 2);
    const Blast* blast = Blasts_Get(first);
    ASSERT_NE(blast, nullptr);
    EXPECT_FLOAT_EQ(blast->centre[0], 2.0f);
    EXPECT_FLOAT_EQ(blast->centre[2], -1.0f);
    EXPECT_FLOAT_EQ(blast->radius, 1.0f);
    EXPECT_EQ(mine->stateFlags >> 24, 0u) << "only a dragbomb dies of it";
    params[3].traits &= ~kTypeExplodeOnImpact;
    Blasts_Clear();
}

TEST_F(CharacterContactsTest, TheRunSpeedLimitsTheBump)
{
    struct Case {
        float runSpeed;
        float limit;
    };
    for (const Case& k : {Case{0.6f, 1.0f}, Case{4.0f, 5.0f}}) {
        params[1].runSpeed = k.runSpeed;
        CharacterInstance* a = Live(1);
        CharacterInstance* b = Live();
        b->previousCentre[0] = 1.0f; // apart across the run: the bump adds nothing along it
        a->velocity[0] = 30.0f;
        a->velocity[2] = 40.0f;
        Character_OnContact(a, b);
        EXPECT_NEAR(std::sqrt(a->velocity[0] * a->velocity[0] + a->velocity[2] * a->velocity[2]), k.limit, 1e-4f);
        EXPECT_NEAR(a->velocity[0] / a->velocity[2], 0.75f, 1e-5f);
    }
}

TEST_F(CharacterContactsTest, InAVehicleAreaANewContactHurtsButNobodyIsFlattenedOrPressed)
{
    gVehicleAreaFlag = 1;
    CharacterInstance* a = Live(1);
    params[1].traits |= kTypeCanFlatten | kTypeCanTakeOver;
    params[1].runSpeed = 1.0f;
    a->horizontalSpeed = 5.0f;
    a->flags4556 |= 0x8000;
    CharacterInstance* b = Live();
    b->velocity[1] = -4.0f;
    b->onGround = 1;
    Character_OnContact(a, b);
    EXPECT_EQ(b->hitPoints, 4);
    EXPECT_EQ(b->typeBlock.action.id, -1); // not flattened
    EXPECT_FLOAT_EQ(a->velocity[1], 0.0f);
    gVehicleAreaFlag = 0;
    CharacterInstance* c = Live();
    c->velocity[1] = -4.0f;
    params[1].traits &= ~kTypeCanFlatten;
    Character_OnContact(a, c);
    EXPECT_FLOAT_EQ(a->velocity[1], -2.0f);
}

} // namespace

// A carrier of a blocker body passes through the players; a player beside it
// pushes nothing, one on its deck pushes it away, unless the deck is the
// ground that player stands on.
TEST_F(CharacterContactsTest, ACarrierOfABlockerBodyPassesThroughPlayersAndIsPushedByRiders)
{
    Keep(PlayerSlots[0]);
    CharacterInstance* player = Live();
    player->playerIndex = 0;
    player->typeBlock.word3364 = 1;
    player->centre[0] = 1.0f;
    PlayerSlots[0] = player;
    CharacterInstance* carrier = Live();
    RigidBody* deck = kinetest::MakeBoxBody(KineVec(0.5f, 0.1f, 0.5f, 0), KineIdentityAt(1, 1, 2), 0.0f);
    owned.push_back(deck);
    carrier->blockerBody = deck;
    carrier->centre[0] = 1.0f;
    carrier->centre[2] = 2.0f;
    Pass();
    EXPECT_NE(carrier->bumpExclusion & player->identity, 0u);
    EXPECT_FLOAT_EQ(carrier->push[0], 0.0f);
    EXPECT_FLOAT_EQ(carrier->push[2], 0.0f);
    // On the deck, off the ground: the carrier is pushed away from the player.
    player->standingOnBody = deck;
    Pass();
    EXPECT_FLOAT_EQ(carrier->push[0], 0.0f);
    EXPECT_FLOAT_EQ(carrier->push[2], 1.0f);
    // The deck as the ground the player stands on pushes nothing.
    carrier->push[2] = 0.0f;
    player->groundObject = deck;
    player->onGround = 1;
    Pass();
    EXPECT_FLOAT_EQ(carrier->push[2], 0.0f);
    player->standingOnBody = player->groundObject = nullptr;
    player->onGround = 0;
    // Without its blocker body the carrier bumps the player again.
    carrier->blockerBody = nullptr;
    Pass();
    EXPECT_EQ(carrier->bumpExclusion & player->identity, 0u);
}

#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

// A jump off a magic push passes through the pushed character; in a level
// with the sign bit of its flag word the level's special character passes
// through everyone, and only there.
TEST_F(CharacterContactsTest, AMagicPushJumpAndTheLevelsSpecialCharacterPassThrough)
{
    Keep(gCurrentWorld);
    gFixedActions.jump = 0;
    CharacterInstance* pushed = Live();
    CharacterInstance* jumper = Live();
    jumper->typeBlock.action.id = 0;
    jumper->magicPushTarget = pushed;
    CharacterInstance* special = Live();
    special->typeId = 9;
    LevelRecord level;
    level.specialCharacter = 9;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    for (uint32_t flags : {0u, 0x80000000u}) {
        SCOPED_TRACE(flags);
        level.flags = flags;
        Pass();
        EXPECT_EQ(jumper->bumpExclusion & pushed->identity, pushed->identity);
        EXPECT_EQ(pushed->bumpExclusion & jumper->identity, 0u);
        EXPECT_EQ(special->bumpExclusion, flags ? ~uint64_t{0} : 0u);
    }
    jumper->typeBlock.action.id = -1;
    Pass();
    EXPECT_EQ(jumper->bumpExclusion & pushed->identity, 0u) << "only while it jumps";
    gCurrentWorld = nullptr;
}

// A player's flattener running at more than half its run speed into a creature
// on the ground stomps it flat, through the game's own flattening; a slower
// one only bumps it.
TEST_F(CharacterContactsTest, AFastPlayerFlattenerStompsACreatureFlat)
{
    Keep(gFlattenServices);
    GameActionsInUse actions;
    ASSERT_NE(gFlattenServices.flatten, -1);
    // Both types have every animation.
    actiontest::TypeAnims anims;
    std::vector<int32_t> every(actiontest::TypeAnims::kActions);
    std::iota(every.begin(), every.end(), 0);
    anims.Have(every);
    takenRecord = &anims.record;
    params[1].traits |= kTypeCanFlatten;
    params[1].runSpeed = 2.0f;
    for (const float speed : {0.9f, 1.5f}) {
        SCOPED_TRACE(speed);
        CharacterInstance* a = Live(1);
        a->stateFlags |= kCharPlayerControlled;
        a->playerIndex = 0;
        a->horizontalSpeed = speed;
        CharacterInstance* b = Live();
        b->onGround = 1;
        b->centre[2] = 1.0f;
        Character_OnContact(a, b);
        if (speed > 1.0f) {
            EXPECT_EQ(b->typeBlock.action.id, gFlattenServices.flatten);
            EXPECT_EQ(b->typeBlock.action.partner, 0);
        } else {
            EXPECT_EQ(b->typeBlock.action.id, -1);
        }
    }
}

namespace {

// A character magic-pushed into another knocks it when the other may be
// knocked; the contact then answers new (2) once and touching (1) after.
class MagicPushKnockTest : public CharacterContactsTest {
protected:
    void SetUp() override
    {
        CharacterContactsTest::SetUp();
        Keep(gHitActions);
        // The game's action rows (the fixture keeps and restores the table).
        gActionTypes = const_cast<ActionType*>(ActionTypes_GameTable()) + 1;
        gActionTypeCount = kActionTypeCount;
        gHitActions.magicPushed = static_cast<int16_t>(ActionType_FindByName("MagicPushed"));
        ASSERT_GE(gHitActions.magicPushed, 0);
        pusher = Live();
        pushed = Live();
        other = Live(1);
        Baseline();
    }
    void Baseline()
    {
        params[1].flagWords[kFlagWordA] &= ~(1u << 6);
        params[1].flagWords[kFlagWordB] &= ~(1u << 21);
        pusher->typeBlock.flags3800 = 0;
        other->stateFlags &= ~(0xFFu << 24);
        pusher->playerIndex = 0;
        pusher->typeBlock.action.id = static_cast<int16_t>(ActionType_FindByName("MagicPush"));
        pusher->magicPushTarget = pushed;
        pushed->typeBlock.action.id = gHitActions.magicPushed;
        pushed->typeBlock.action.subState = 0;
        other->playerIndex = -1;
        other->flags4564 |= 0x2000u; // +4565 bit 5: the push may knock it
    }
    CharacterInstance* pusher = nullptr;
    CharacterInstance* pushed = nullptr;
    CharacterInstance* other = nullptr;
};

} // namespace

TEST_F(MagicPushKnockTest, APushedCharacterKnocksAKnockableNonPlayerEitherWayRound)
{
    EXPECT_EQ(Magic_IsPushKnock(pushed, other), 1);
    EXPECT_EQ(Magic_IsPushKnock(other, pushed), 1);
    EXPECT_EQ(Character_OnContact(pushed, other), 2);
    EXPECT_NE(other->contactMask & pushed->identity, 0u);
    EXPECT_EQ(Character_OnContact(other, pushed), 1) << "already touching";
}

// The knock changes no speed and hurts nobody: it only reports the contact, new then old.
TEST_F(MagicPushKnockTest, AMagicPushedKnockChangesNoVelocityAndReportsNewThenOld)
{
    pushed->flags4556 |= 0x8000; // hurts on contact: not here
    pushed->velocity[0] = 9.0f;
    EXPECT_EQ(Character_OnContact(pushed, other), 2);
    EXPECT_NE(other->contactMask & pushed->identity, 0u);
    EXPECT_EQ(Character_OnContact(other, pushed), 1) << "already touching";
    EXPECT_FLOAT_EQ(pushed->velocity[0], 9.0f);
    EXPECT_FLOAT_EQ(other->velocity[0], 0.0f);
    EXPECT_EQ(other->hitPoints, 6);
}

TEST_F(MagicPushKnockTest, NoKnockWithoutALivePushOrOnACharacterThePushSpares)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"past the push's first phase", [this] { pushed->typeBlock.action.subState = 1; }},
        {"nobody pushes it", [this] { pusher->magicPushTarget = nullptr; }},
        {"the pusher is held", [this] { pusher->typeBlock.flags3800 |= 1u << 8; }},
        {"the other is a player", [this] { other->playerIndex = 1; }},
        {"the other may not be knocked", [this] { other->flags4564 &= ~0x2000u; }},
        {"the other is dying", [this] { other->stateFlags |= 1u << 24; }},
        {"the other can take over", [this] { params[1].flagWords[kFlagWordA] |= 1u << 6; }},
        {"the other is immune", [this] { params[1].flagWords[kFlagWordB] |= 1u << 21; }},
    };
    for (const Case& c : cases) {
        Baseline();
        pushed->contactMask = other->contactMask = 0;
        pushed->velocity[0] = pushed->velocity[2] = other->velocity[0] = other->velocity[2] = 0.0f;
        c.change();
        EXPECT_EQ(Magic_IsPushKnock(pushed, other), 0) << c.what;
        EXPECT_EQ(Character_OnContact(pushed, other), 2) << c.what;
        // A plain bump of two on one spot parts them.
        EXPECT_GT(std::hypot(other->velocity[0], other->velocity[2]), 0.0f) << c.what << ": a plain bump";
    }
}
