#include "game/characters/CharacterCombat.h"
#include "game/actions/ActionHandlers.h"
#include "game/characters/CharacterPathTurn.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/characters/MeleeContact.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "tools/testmain/TestSupport.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"
#include "game/characters/AttackTargets.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {


// The game's action table with its fixed ids; the attacker faces +z from the origin.
struct CombatTest : ::testing::Test {
    void SetUp() override
    {
        kept(Game_FrameTime, 1.0f / 60.0f);
        attacker = std::make_unique<CharacterInstance>();
        victim = std::make_unique<CharacterInstance>();
        // The animations each one's type has (none to begin with).
        attackerAnims.Give(attacker.get());
        victimAnims.Give(victim.get());
    }
    // The attacker holds a weapon whose type lists these attacks (its six
    // fight actions, then its further ones).
    void AttackerHolds(std::initializer_list<int16_t> attacks)
    {
        weapon = ItemType{};
        int32_t n = 0;
        for (int16_t a : attacks) {
            if (n < 6)
                weapon.fightActions[n] = uint16_t(a);
            else
                weapon.furtherActions[n - 6] = uint16_t(a);
            ++n;
        }
        weapon.counts = uint32_t(n) << 4;
        weaponItem.type = &weapon;
        weaponSlot.item = &weaponItem;
        attacker->typeBlock.items.current = &weaponSlot;
    }
    // The attacker's type, made afresh with just these keywords.
    void AttackerHas(std::initializer_list<const char*> keywords)
    {
        attackerType = CharListEntry{};
        attackerValues = CharacterParams{};
        attackerType.params = &attackerValues;
        attacker->entry = &attackerType;
        chartypes::test::SetKeywords(attackerType, keywords);
    }
    CharacterParams attackerValues;
    CharListEntry attackerType;
    actiontest::TypeAnims attackerAnims, victimAnims;
    GameActionsInUse inUse;
    ry::test::KeptGlobals kept; // after inUse: put back first, to the table inUse then restores
    std::unique_ptr<CharacterInstance> attacker, victim;
    ItemType weapon;
    GizItem weaponItem;
    ItemSlot weaponSlot;
};

TEST_F(CombatTest, HitReactionsNeverRepeatWithAChoiceAndRepeatWithout)
{
    CharacterInstance& c = *victim;
    for (int16_t i = 0; i < 6; ++i)
        c.hitAnims[i] = static_cast<int16_t>(100 + i);
    EXPECT_EQ(Character_PickHitAnim(&c), -1); // the definition has none
    victimAnims.Have({102});
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Character_PickHitAnim(&c), 102);
    victimAnims.Have({101, 104});
    std::set<int32_t> seen;
    int32_t last = Character_PickHitAnim(&c);
    for (int32_t i = 0; i < 200; ++i) {
        const int32_t pick = Character_PickHitAnim(&c);
        ASSERT_NE(pick, last);
        EXPECT_EQ(c.lastHitAnim, pick);
        seen.insert(pick);
        last = pick;
    }
    EXPECT_EQ(seen, (std::set<int32_t>{101, 104}));
    // Two slots holding the last pick and nothing else: no endless draw.
    for (int16_t& a : c.hitAnims)
        a = 101;
    EXPECT_EQ(Character_PickHitAnim(&c), 101);
}

TEST_F(CombatTest, AReachIsStrictAndFacesTheAttackDirection)
{
    CharacterInstance& a = *attacker;
    CharacterInstance& v = *victim;
    a.scaledRadius = 1.0f;
    v.scaledRadius = 0.5f;
    a.typeBlock.action.target = &v;
    struct Case {
        float x, z, extra;
        bool backwards;
        int32_t expected;
    } cases[] = {
        {0.0f, 2.0f, 0.5f, false, 0},  // exactly at 1.0 + 0.5 + 0.5
        {0.0f, 1.99f, 0.5f, false, 1}, {0.0f, -1.0f, 0.0f, false, 0}, {0.0f, -1.0f, 0.0f, true, 1},
        {1.0f, 0.0f, 0.0f, false, 1},  // side on: the dot is 0, both ways hit
        {1.0f, 0.0f, 0.0f, true, 1},   {0.0f, 1.0f, 0.0f, true, 0},
    };
    for (const Case& k : cases) {
        v.position[0] = k.x, v.position[2] = k.z;
        a.typeBlock.action.flags = k.backwards ? kActionStateBackwards : 0;
        EXPECT_EQ(Character_CanReachTarget(&a, &v, k.extra), k.expected) << k.x << "," << k.z << " " << k.backwards;
    }
    a.typeBlock.action.target = nullptr;
    v.position[0] = 0.0f, v.position[2] = 0.5f;
    EXPECT_EQ(Character_CanReachTarget(&a, &v, 0.0f), 0); // no target object
}

TEST_F(CombatTest, SequentialFightersTakeTheNextItemAnimationWithWrapAround)
{
    const CharacterInstance& a = *attacker;
    AttackerHolds({10, 11, 12, 13});
    attackerAnims.Have({10, 12, 13});
    int16_t out[15];
    // Every animation the definition has, in list order.
    ASSERT_EQ(Character_ChooseAttackAnims(&a, -1, nullptr, 0, out, 15, 0x10), 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{10, 12, 13}));
    // From 13 around the list without the sequential flag: every one after it.
    ASSERT_EQ(Character_ChooseAttackAnims(&a, 13, nullptr, 0, out, 15, 0x10), 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{10, 12, 13}));
    AttackerHas({"fight_sequential"});
    struct Case {
        int32_t current;
        int16_t next;
    } cases[] = {{10, 12}, {12, 13}, {13, 10}, {11, 12}};
    for (const Case& k : cases) {
        ASSERT_EQ(Character_ChooseAttackAnims(&a, k.current, nullptr, 0, out, 15, 0x10), 1) << k.current;
        EXPECT_EQ(out[0], k.next) << k.current;
    }
    AttackerHas({"sequential_fight"});
    ASSERT_EQ(Character_ChooseAttackAnims(&a, 13, nullptr, 0, out, 15, 0x10), 1);
    EXPECT_EQ(out[0], 10);
}

TEST_F(CombatTest, WithoutAnItemTheTableRowsWithTheMaskAnswer)
{
    const CharacterInstance& a = *attacker;
    const uint32_t rows[8] = {0, 0x10, 0x80000, 0x10, 0x10, 0, 0x10, 0};
    attackerAnims.Have({1, 2, 3, 6});
    int16_t out[15];
    ASSERT_EQ(Character_ChooseAttackAnims(&a, -1, rows, 8, out, 15, 0x10), 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{1, 3, 6}));
    EXPECT_EQ(Character_ChooseAttackAnims(&a, -1, rows, 8, out, 2, 0x10), 2); // capacity
    AttackerHas({"fight_sequential"});
    ASSERT_EQ(Character_ChooseAttackAnims(&a, 6, rows, 8, out, 15, 0x10), 1);
    EXPECT_EQ(out[0], 1); // wraps past the table's end; row 4 is missing from the definition
    ASSERT_EQ(Character_ChooseAttackAnims(&a, 1, rows, 8, out, 15, 0x10), 1);
    EXPECT_EQ(out[0], 3);
}

TEST_F(CombatTest, AGrabWithoutItsAnimationLandsOnceAtHalfTimeAndNeverOnAGhost)
{
    CharacterInstance& a = *attacker;
    CharacterInstance& v = *victim;
    CharacterParams walkerParams;
    walkerParams.walkSpeed = 2.0f;
    CharListEntry walker;
    walker.params = &walkerParams;
    // The landing hits the victim for two points.
    v.stateFlags = 3;
    v.maxHitPoints = 8;
    for (bool ghost : {false, true}) {
        v.hitPoints = 8;
        v.protectionTimer = 0.0f;
        v.hurtCooldown = 0.0f;
        chartypes::test::SetKeyword(walker, "ghost", ghost);
        a.typeBlock.action = CharActionBlock{};
        a.typeBlock.action.id = gFixedActions.grab;
        a.typeBlock.action.animation = 300; // not in the definition
        a.typeBlock.action.remaining = 1.0f;
        a.typeBlock.action.target = &v;
        v.velocity[0] = v.velocity[2] = 0.0f;
        v.centre[2] = 1.0f; // ahead along +z
        v.entry = &walker; // the victim's type walks at 2
        gPunchSoundPlayed = 0;
        int32_t frames = 0, landedAt = -1;
        while (a.typeBlock.action.id == gFixedActions.grab && frames < 200) {
            const int8_t before = v.hitPoints;
            Character_UpdateGrab(&a);
            ++frames;
            if (v.hitPoints != before)
                landedAt = frames;
        }
        EXPECT_EQ(a.typeBlock.action.id, -1);
        v.entry = nullptr;
        EXPECT_EQ(gPunchSoundPlayed, ghost ? 0 : 1) << "the landing stands for the punch sound";
        if (ghost) {
            EXPECT_EQ(v.hitPoints, 8);
            EXPECT_EQ(v.velocity[2], 0.0f);
        } else {
            EXPECT_EQ(v.hitPoints, 6) << "landed once";
            EXPECT_EQ(landedAt, 30); // the frame whose time first reaches 0.5 s
            EXPECT_FLOAT_EQ(v.velocity[2], 2.0f);
            EXPECT_NEAR(v.velocity[0], 0.0f, 1e-6f);
        }
    }
    gPunchSoundPlayed = 0;
    // A lost target ends a plain grab.
    a.typeBlock.action = CharActionBlock{};
    a.typeBlock.action.id = gFixedActions.grab;
    a.typeBlock.action.remaining = 1.0f;
    Character_UpdateGrab(&a);
    EXPECT_EQ(a.typeBlock.action.id, -1);
}

TEST_F(CombatTest, AttacksDeactivationAndTheAttackHit)
{
    CharacterInstance& a = *attacker;
    a.typeBlock.action.id = gFixedActions.punch;
    ActionType* punch = &gActionTypes[gFixedActions.punch];
    const uint32_t keptFlags = punch->flags;
    punch->flags |= kActionIsAttack;
    EXPECT_EQ(Character_IsAttacking(&a), 1);
    punch->flags = keptFlags & ~kActionIsAttack;
    EXPECT_EQ(Character_IsAttacking(&a), 0);
    punch->flags = keptFlags;
    a.typeBlock.action.id = gFixedActions.jump;
    a.typeBlock.action.mode = kJumpAirAttack;
    EXPECT_EQ(Character_IsAttacking(&a), 1);
    a.typeBlock.action.mode = 0;
    EXPECT_EQ(Character_IsAttacking(&a), 0);

    a.stateFlags = 3;
    a.typeBlock.action.id = -1;
    EXPECT_EQ(Character_CanBeDeactivated(&a), 0); // no "deactivated"
    attackerAnims.Have({kAnimDeactivated});
    EXPECT_EQ(Character_CanBeDeactivated(&a), 1);
    a.typeBlock.action.id = gFixedActions.takeHit;
    EXPECT_EQ(Character_CanBeDeactivated(&a), 0);
    a.typeBlock.action.id = -1;
    CharListEntry type;
    type.kindFlags = 0x20u;
    a.entry = &type;
    EXPECT_EQ(Character_CanBeDeactivated(&a), 0); // needs all four
    attackerAnims.Have({67, 68, 69, 70});
    EXPECT_EQ(Character_CanBeDeactivated(&a), 1);
    a.stateFlags = 3 | 0x01000000; // dying
    EXPECT_EQ(Character_CanBeDeactivated(&a), 0);
    a.entry = nullptr;

    a.stateFlags = kCharPlayerControlled;
    a.typeBlock.action = CharActionBlock{};
    Character_StartAttackHit(&a, 3);
    EXPECT_EQ(a.attackStrength, 3);
    EXPECT_EQ(a.attackRequest, 0x5);
    EXPECT_EQ(a.typeBlock.action.flags & kActionStateHitDone, kActionStateHitDone);
    a.boostTimer = 1.0f; // a boost running: a strong attack
    Character_StartAttackHit(&a, 3);
    EXPECT_EQ(a.attackStrength, 6);
    a.boostTimer = 0.0f;
}

TEST_F(CombatTest, ClashSoundsNeedABusyFighterAndPreferTheItemsOwn)
{
    // Sample 2 beside the clash's: the sword's own clash.
    game::test::GameSounds sounds({kSoundClash}, {"swordclash"});
    ASSERT_TRUE(sounds.ok());
    AttackerHolds({10});
    weapon.sounds[kItemSfxBlock] = 2;
    attacker->typeBlock.action.id = victim->typeBlock.action.id = -1;
    Character_PlayClashSounds(attacker.get(), victim.get());
    EXPECT_TRUE(sounds.TakeStarted().empty()); // nobody is busy
    // The attacker in an action of the game's table that is busy (while held: in its held phase).
    int16_t busy = -1;
    for (int16_t id = 0; id < gActionTypeCount && busy < 0; ++id)
        if (ActionType_Get(id)->flags & (kActionBusy | kActionBusyWhileHeld))
            busy = id;
    ASSERT_GE(busy, 0);
    attacker->typeBlock.action.id = busy;
    attacker->typeBlock.action.subState = 0x2;
    ASSERT_EQ(Character_IsBusyAction(attacker.get()), 1);
    // A player's sword clashes for that player; the plain clash for everyone.
    attacker->stateFlags |= kCharPlayerControlled;
    attacker->playerIndex = 1;
    Character_PlayClashSounds(attacker.get(), victim.get());
    EXPECT_EQ(sounds.PlayerMasks(), (std::vector<uint32_t>{0x2u, 0u}));
    // The armed attacker its sword's clash, the bare-handed victim the plain one.
    EXPECT_EQ(sounds.TakeStarted(), (std::vector<std::string>{"swordclash", game::test::GameSounds::Name(kSoundClash)}));
    Character_PlayClashSounds(nullptr, victim.get());
    EXPECT_TRUE(sounds.TakeStarted().empty()); // the victim alone is not busy
    // A sword without a clash of its own clashes plainly.
    for (uint16_t none : {uint16_t(0), uint16_t(0xFFFF)}) {
        weapon.sounds[kItemSfxBlock] = none;
        Character_PlayClashSounds(attacker.get(), nullptr);
        EXPECT_EQ(sounds.TakeStarted(), (std::vector<std::string>{game::test::GameSounds::Name(kSoundClash)})) << none;
    }
}


TEST_F(CombatTest, AGhostBacksOffInsideTheNearDistanceAndLeavesTheFarAlone)
{
    CharacterInstance& a = *attacker;
    CharacterInstance& v = *victim;
    AttackerHas({"ghost"});
    a.scaledRadius = 1.0f;
    v.scaledRadius = 0.5f;
    a.typeBlock.action.id = gFixedActions.combo;
    a.typeBlock.action.target = &v;
    // The combo animation moves the ghost at 3 a second.
    actiontest::TypeAnims ghostType;
    ghostType.Add(5, 1.0f);
    ghostType.Data(5).zSpeed = 3.0f;
    ghostType.Give(&a);
    a.typeBlock.action.animation = 5;
    // near = 1.75 + 0.5 = 2.25, far = 2.25 + 0.5 = 2.75 along +z.
    struct Case {
        float z;
        int32_t result;
        float speed;
    } cases[] = {{1.0f, 1, -3.0f}, {2.25f, 1, -3.0f}, {2.5f, 1, 0.0f}, {2.75f, 0, 0.0f}, {4.0f, 0, 0.0f}};
    for (const Case& k : cases) {
        v.centre[2] = k.z;
        a.desiredVelocity[2] = 99.0f;
        EXPECT_EQ(Character_ApproachAttackTarget(&a), k.result) << k.z;
        EXPECT_NEAR(a.desiredVelocity[2], k.result ? k.speed : 99.0f, 1e-4f) << k.z;
    }
    a.entry = nullptr; // not a ghost and no target record
    v.centre[2] = 1.0f;
    EXPECT_EQ(Character_ApproachAttackTarget(&a), 0);
    attackerAnims.Give(&a);
}

TEST_F(CombatTest, AFloorZapDrawsItsVictimToTheZapPointAndTurnsItToFaceTheZapper)
{
    CharacterInstance& zapper = *attacker;
    CharacterInstance& v = *victim;
    const ActionType* row = ActionType_Get(65);
    ASSERT_EQ(row->handler, ZappedByFloor_Move);
    float rates[3] = {};
    v.velocity[0] = 5.0f;
    EXPECT_EQ(ZappedByFloor_Move(&v, 0, nullptr, 0.0f, rates), kActionHandled);
    EXPECT_EQ(v.velocity[0], 0.0f); // no zapper: still
    zapper.yaw = 0x4000; // facing +x: the offset turns to (0.4, 0, -0.075)
    zapper.facingYaw = 0x4000;
    v.typeBlock.action.target = &zapper;
    row->handler(&v, 0, nullptr, 0.0f, rates);
    EXPECT_NEAR(v.velocity[0], 4.0f, 1e-4f);
    EXPECT_NEAR(v.velocity[2], -0.75f, 1e-4f);
    EXPECT_EQ(v.desiredVelocity[0], v.velocity[0]);
    EXPECT_EQ(v.facingYaw, 0xC000);
}

TEST_F(CombatTest, HoldWaitsForTheButtonAndEatKillsFromItsKeyFrameOn)
{
    CharacterInstance& c = *attacker;
    GamePadState pad;
    c.typeBlock.control = &pad;
    c.typeBlock.action.id = gFixedActions.hold;
    c.typeBlock.action.timer = 0.05f;
    pad.words[1] = 0x80;
    for (int32_t i = 0; i < 10; ++i)
        Character_UpdateHold(&c);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.hold); // held
    pad.words[1] = 0;
    Character_UpdateHold(&c);
    EXPECT_EQ(c.typeBlock.action.id, -1);

    // Each kill leaves the victim dying with its death timer cleared: a
    // timer set again before each update shows every frame's kill.
    CharacterInstance& v = *victim;
    v.stateFlags = 3;
    v.hitPoints = 4;
    // The eating animation bites at its key frame 4.
    actiontest::TypeAnims eaterType;
    eaterType.Add(6, 1.0f);
    eaterType.Data(6).keyFrames[0] = 4;
    eaterType.Give(&c);
    c.typeBlock.action = CharActionBlock{};
    c.typeBlock.action.animation = 6;
    c.animation.current = 6; // its controller plays it
    c.animation.state = 0;
    c.typeBlock.action.target = victim.get();
    c.typeBlock.action.timer = 5.5f / 60.0f; // runs out on the sixth update
    pad.requested = 0x10;
    int32_t frames = 0, kills = 0, firstKill = -1;
    while (c.typeBlock.action.target && frames < 20) {
        c.animation.frame = static_cast<float>(frames * 2); // the key frame is reached on the third update
        v.deathTimer = 1.0f;
        Character_UpdateEat(&c);
        ++frames;
        if (v.deathTimer == 0.0f) {
            ++kills;
            if (firstKill < 0)
                firstKill = frames;
        }
    }
    EXPECT_EQ(kills, 3); // every frame from the key frame until the time runs out
    EXPECT_EQ(firstKill, 3);
    EXPECT_EQ(v.hitPoints, 0);
    EXPECT_EQ(v.stateFlags >> 24, 3u) << "dying";
    EXPECT_EQ(pad.requested & 0x10u, 0u);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    attackerAnims.Give(&c);
}

TEST_F(CombatTest, TheHoldingPointIsTheSightLocatorThenTheRideLocatorOrTheCentre)
{
    CharacterInstance& c = *attacker;
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    c.entry = &entry;
    c.centre[1] = 1.0f;
    // Models with the locators 0..4, 0..5 and 0..9.
    game::test::LocatorModel five(5), six(6), ten(10);
    CharRecord* const own = c.record;
    c.record = &five.record;
    params.namedLocators[8] = 5;
    params.namedLocators[12] = 9;
    for (int32_t l : {5, 9})
        c.typeBlock.locators[l][12] = static_cast<float>(l);
    EXPECT_EQ(Character_GetLocatorSlotPoint(&c), c.centre) << "the model has neither";
    c.record = &ten.record;
    EXPECT_EQ(Character_GetLocatorSlotPoint(&c), c.centre) << "locators not cached yet";
    c.typeBlock.flags3804 |= kCharLocatorsCached;
    EXPECT_EQ(Character_GetLocatorSlotPoint(&c)[0], 9.0f);
    c.record = &six.record;
    EXPECT_EQ(Character_GetLocatorSlotPoint(&c)[0], 5.0f);
    params.namedLocators[8] = 255;
    EXPECT_EQ(Character_GetLocatorSlotPoint(&c), c.centre) << "an empty slot";
    c.record = own;
}

} // namespace

namespace {

// The block's animation lasts 0.8 s; the game installs no Hold-start hook.
struct BlockTest : CombatTest {
    void SetUp() override
    {
        CombatTest::SetUp();
        // Of the six reactions the victim's type has only 103.
        for (int16_t i = 0; i < 6; ++i)
            victim->hitAnims[i] = static_cast<int16_t>(100 + i);
        victimAnims.Add(103, 0.8f);
    }
};

} // namespace

TEST_F(BlockTest, AHeldAttackNeverTurnsTheBlockIntoTheGuard)
{
    CharacterInstance& c = *victim;
    c.typeBlock.action.id = gFixedActions.block;
    c.typeBlock.action.remaining = 0.4f;
    c.tapTimers[0] = 1.5f;
    ASSERT_NE(gFixedActions.hold, -1);
    Character_StartHold(&c);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.block) << "the game has no hold rule";
    EXPECT_FLOAT_EQ(c.typeBlock.action.remaining, 0.4f);
    EXPECT_EQ(c.tapTimers[0], 1.5f);
}

TEST_F(BlockTest, TheBlockAnswersTheFirstThreatInOrder)
{
    CharacterInstance& c = *victim;
    CharacterInstance& puncher = *attacker;
    puncher.typeBlock.action.animation = 0x1234;
    int32_t boltTag = 0, partTag = 0;
    auto* bolt = reinterpret_cast<Bolt*>(&boltTag);
    auto* part = reinterpret_cast<EffectPart*>(&partTag);
    struct Case {
        bool bolt, part, puncher;
        Bolt* blockedBolt;
        EffectPart* blockedPart;
        CharacterInstance* blocked;
        uint8_t hitIndex;
        uint32_t moveBit;
    } cases[] = {
        {true, true, true, bolt, nullptr, nullptr, 0, 0},
        {false, true, true, nullptr, part, nullptr, 0, 0},
        {false, false, true, nullptr, nullptr, &puncher, 0x34, kMoveBlockingAttack},
        {false, false, false, nullptr, nullptr, nullptr, 0, 0},
    };
    for (const Case& k : cases) {
        c.threatBolt = k.bolt ? bolt : nullptr;
        c.threatPart = k.part ? part : nullptr;
        c.threatPuncher = k.puncher ? &puncher : nullptr;
        c.blockedBolt = bolt, c.blockedPart = part, c.blockedThreat = &puncher; // stale
        c.flags4536 = 0;
        c.blockReady = 1;
        EXPECT_EQ(Character_StartBlock(&c), 1);
        EXPECT_EQ(c.typeBlock.action.id, gFixedActions.block);
        EXPECT_EQ(c.typeBlock.action.animation, 103);
        EXPECT_EQ(c.blockReady, 0);
        EXPECT_EQ(c.blockedBolt, k.blockedBolt);
        EXPECT_EQ(c.blockedPart, k.blockedPart);
        EXPECT_EQ(c.blockedThreat, k.blocked);
        EXPECT_FLOAT_EQ(c.typeBlock.action.remaining, 0.8f) << "the animation's length";
        EXPECT_EQ(c.blockHitIndex, k.hitIndex);
        EXPECT_EQ(c.flags4536, k.moveBit);
    }
    victimAnims.Remove(103);
    EXPECT_EQ(Character_StartBlock(&c), 0);
    EXPECT_EQ(c.typeBlock.action.id, -1) << "no animation to block with";
}

TEST_F(BlockTest, AComboAttackersFinalHitIsRefusedWithACooldown)
{
    CharacterInstance& c = *victim;
    CharacterInstance& a = *attacker;
    c.lastBlockedAttacker = &a;
    CharActionBlock& aa = a.typeBlock.action;
    // The fifth scratch byte 2: the final hit of a chain.
    aa.bytes[4] = 2;
    EXPECT_EQ(Character_StartBlock(&c), 0);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.block) << "the block stays";
    EXPECT_EQ(c.typeBlock.action.remaining, 0.0f);
    EXPECT_FLOAT_EQ(c.blockCooldown, kBlockRefusedCooldown);

    // An item combo's stage 2 in phase 4 is parried for a tenth of a second.
    c.blockCooldown = 0.0f;
    aa.bytes[4] = 0;
    aa.mode = 2;
    aa.subState = 4;
    EXPECT_EQ(Character_StartBlock(&c), 1);
    EXPECT_EQ(c.blockedThreat, &a);
    EXPECT_FLOAT_EQ(c.typeBlock.action.remaining, kBlockAttackerTime);
    EXPECT_EQ(c.blockHitIndex, 4);
    // Phase 3 is a final hit for a computer blocker, not for a player's character.
    aa.subState = 3;
    EXPECT_EQ(Character_StartBlock(&c), 0);
    c.stateFlags |= kCharPlayerControlled;
    EXPECT_EQ(Character_StartBlock(&c), 1);
    EXPECT_EQ(c.blockHitIndex, 3);
    // A guard against weapon combos facing an attacker without the item system parries anything.
    c.stateFlags &= ~kCharPlayerControlled;
    aa.bytes[4] = 2;
    c.defenceAbilities = 0x18;
    AttackerHas({"not_using_item_sys"});
    EXPECT_EQ(Character_StartBlock(&c), 1);
    EXPECT_EQ(c.blockHitIndex, 3) << "stage 2: its phase";
}

TEST_F(BlockTest, TheAttackTargetSearchSkipsToBreakablesOnlyWhenAsked)
{
    AttackTargetResult found;
    found.character = victim.get();
    found.breakable = victim.get();
    // No characters to search and no level: nothing, and both finds cleared.
    EXPECT_EQ(Character_FindAttackTarget(attacker.get(), 2.0f, 1.0f, 2, 0, &found, 0x11), nullptr);
    EXPECT_EQ(found.character, nullptr);
    EXPECT_EQ(found.breakable, nullptr);
    EXPECT_EQ(Character_FindAttackTarget(attacker.get(), 2.0f, 1.0f, 2, 1, nullptr, 0x10), nullptr);
    EXPECT_EQ(Character_FindAttackTarget(nullptr, 2.0f, 1.0f, 2, 0, &found, 0x11), nullptr);
    Character_SetAttackTarget(attacker.get(), AttackTargetResult{victim.get(), nullptr});
    EXPECT_EQ(attacker->typeBlock.action.target, victim.get());
    EXPECT_EQ(attacker->typeBlock.action.targetRecord, nullptr);
}


