/*
 * Calls Character_MeleeContact and Character_ComputeActionTarget directly on two hand-filled
 * characters, with no scene or frame loop. The fixture sets up a blow that lands, and a test then
 * changes the few fields its rule depends on. Questions about keywords and animations, and the
 * damage itself, go through global service hooks that read or fill the variables at the top. Hits
 * pile up in gHits over a test's calls, so the counts expected are running totals unless the test
 * clears the list.
 */
#include "game/combat/MeleeContact.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/pickups/StudValues.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One takeHit call as the contact test made it. Nothing is taken from the victim, so a test can
// strike the same one repeatedly.
struct Hit {
    CharacterInstance* victim;
    int32_t strength;
    uint32_t flags;
};
std::vector<Hit> gHits;
std::set<std::string> gAttackerWords;
std::set<int32_t> gVictimAnims;
// Tells the hooks which of the two characters is asking: keywords are granted to this one alone,
// animations to the other alone.
const CharacterInstance* gAttacker = nullptr;

// An attacker at the origin facing +z with reach 1.0, a live creature of
// reach 0.5 in front; both punch-capable, nobody busy or guarded.
struct MeleeTest : ::testing::Test {
    void SetUp() override
    {
        gHits.clear();
        gAttackerWords = {"can_punch"};
        gVictimAnims.clear();
        a = std::make_unique<CharacterInstance>();
        v = std::make_unique<CharacterInstance>();
        gAttacker = a.get();
        a->stateFlags = v->stateFlags = 3;
        // An index of -1 means no player; tests that need a player set 0 or above.
        a->playerIndex = v->playerIndex = -1;
        a->scaledRadius = 1.0f;
        v->scaledRadius = 0.5f;
        a->typeBlock.action.id = gFixedActions.punch;
        a->typeBlock.action.target = v.get();
        v->typeBlock.action.id = -1;
        v->position[2] = 1.0f;
        // Set by hand and independent of position. Moving the victim by position alone leaves the
        // centre here, and the returned point is still this field.
        v->centre[1] = 0.5f, v->centre[2] = 1.0f;
        gCharPredicateServices.hasKeyword = [](const CharacterInstance* c, const char* w) {
            return c == gAttacker && gAttackerWords.count(w) != 0;
        };
        gCharPredicateServices.hasAnim = [](const CharacterInstance* c, int32_t anim) -> int32_t {
            return c != gAttacker && gVictimAnims.count(anim) ? 1 : 0;
        };
        gMeleeServices.takeHit = [](CharacterInstance*, CharacterInstance* victim, int32_t strength, uint32_t flags) {
            gHits.push_back({victim, strength, flags});
        };
    }
    void TearDown() override { gAttacker = nullptr; }
    // As a member it is constructed before SetUp reads gFixedActions, and destroyed after both
    // characters.
    GameActionsInUse inUse;
    std::unique_ptr<CharacterInstance> a, v;
};

TEST_F(MeleeTest, ReachIsStrictAndASideOnVictimIsHitBothWays)
{
    // The victim's position relative to an attacker facing +z. At (0, 1.49) the distance is below
    // 1.0 + 0.5 and the blow lands; at (1, 0) the victim is exactly square to the facing, which
    // counts as both in front and behind; at (0, -1) only a backwards blow reaches it.
    struct Case {
        float x, z;
        bool backwards;
        bool hit;
    } cases[] = {
        {0.0f, 1.5f, false, false},  // exactly at 1.0 + 0.5
        {0.0f, 1.49f, false, true}, {1.0f, 0.0f, false, true}, {1.0f, 0.0f, true, true},
        {0.0f, -1.0f, false, false}, {0.0f, -1.0f, true, true},
    };
    for (const Case& k : cases) {
        gHits.clear();
        v->position[0] = k.x, v->position[2] = k.z;
        // Assigned, not or-ed in, so nothing from the previous case stays in the flags.
        a->typeBlock.action.flags = k.backwards ? kActionStateBackwards : 0;
        const float* point = Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f);
        EXPECT_EQ(point != nullptr, k.hit) << k.x << "," << k.z << " " << k.backwards;
        EXPECT_EQ(gHits.size(), k.hit ? 1u : 0u);
        if (k.hit) {
            // Compares addresses: the result is the victim's own centre, not a copy of it.
            EXPECT_EQ(point, v->centre);
            EXPECT_EQ(gHits[0].flags & kHitMelee, kHitMelee);
        }
    }
}

TEST_F(MeleeTest, PlayersPunchingEachOtherOnlyHitWithTheBeastFlag)
{
    a->stateFlags |= kCharPlayerControlled;
    v->stateFlags |= kCharPlayerControlled;
    a->playerIndex = 0, v->playerIndex = 1;
    // The attacker is already punching from SetUp, so now both are, which is what makes it a
    // clash. With the victim idle the rule would not be exercised.
    v->typeBlock.action.id = gFixedActions.punch;
    EXPECT_EQ(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), nullptr);
    EXPECT_TRUE(gHits.empty());
    gAttackerWords.insert("beast");
    EXPECT_NE(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), nullptr);
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].strength, 1);
    // A victim whose own state bits (0x200) leave the clash rule out is hit without it.
    gAttackerWords.erase("beast");
    v->flags4548 = 0x200;
    EXPECT_NE(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), nullptr);
    EXPECT_EQ(gHits.size(), 2u);
}

TEST_F(MeleeTest, AGuardingVictimReactsAndTurnsButIsNeverDamaged)
{
    v->typeBlock.action.id = gFixedActions.hold;
    // A reaction needs both halves: the slot names animation 120, and the hasAnim hook confirms
    // the victim has it. Emptying gVictimAnims later takes away the second half alone.
    v->hitAnims[0] = 120;
    gVictimAnims = {120};
    static int32_t gGuarded = 0;
    // The static's initialiser runs once per process, so a repeated run of the test needs this
    // reset.
    gGuarded = 0;
    gCombatSettings.guard = [](CharacterInstance*, CharacterInstance*) { ++gGuarded; };
    v->facingYaw = 0x1234;
    // A non-null result means contact, not damage: the guarded blow returns the centre while gHits
    // stays empty.
    EXPECT_EQ(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), v->centre);
    EXPECT_TRUE(gHits.empty());
    EXPECT_EQ(gGuarded, 1);
    EXPECT_EQ(v->typeBlock.action.animation, 120);
    EXPECT_EQ(v->facingYaw, 0x8000); // the attacker lies straight behind along -z
    EXPECT_EQ(v->typeBlock.action.id, gFixedActions.hold);
    // Without a reaction the guard ends; still no damage.
    gVictimAnims.clear();
    EXPECT_EQ(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), v->centre);
    EXPECT_EQ(v->typeBlock.action.id, -1);
    EXPECT_TRUE(gHits.empty());
}

TEST_F(MeleeTest, SuperStrengthFellsCreaturesButHitsPlayersOnce)
{
    gAttackerWords.insert("super_strength");
    // The strengths below are expected with this bit clear, so the test stops here if it is set.
    ASSERT_EQ(Extras_MaskFlags(0x1000, 0), 0u);
    Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f);
    // The index alone turns the creature into a player here; the strength goes from -1 to 1.
    v->playerIndex = 2;
    Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f);
    ASSERT_EQ(gHits.size(), 2u);
    EXPECT_EQ(gHits[0].strength, -1);
    EXPECT_EQ(gHits[1].strength, 1);
    // The hook, when set, decides alone.
    gCombatSettings.hitStrength = [](CharacterInstance*, CharacterInstance*) { return 7; };
    // Back to a creature, which super strength would give -1, so the 7 can only come from the
    // hook.
    v->playerIndex = -1;
    Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f);
    EXPECT_EQ(gHits.back().strength, 7);
}

TEST_F(MeleeTest, AMissedSwingSoundsAtTheAttackerAndTheBlowPushesTheVictim)
{
    static std::vector<const float*> gSounds;
    gSounds.clear();
    gMeleeServices.playPunchHit = [](const CharacterInstance*, const float* at) { gSounds.push_back(at); };
    // The victim's type runs at 4; the attacker moves at twice its speed.
    CharacterParams params;
    params.runSpeed = 4.0f;
    CharListEntry entry;
    entry.params = &params;
    v->entry = &entry;
    a->typeBlock.speedFactor = 2.0f;
    GamePadState pad;
    // Starts with the bit set, so that the miss has something to clear.
    pad.requested = kPadLastContactLanded;
    a->typeBlock.control = &pad;
    // Without a target the swing is a miss, even though the victim still stands within reach.
    a->typeBlock.action.target = nullptr;
    EXPECT_EQ(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), nullptr);
    ASSERT_EQ(gSounds.size(), 1u);
    EXPECT_EQ(gSounds[0], a->centre);
    EXPECT_EQ(pad.requested & kPadLastContactLanded, 0u);
    a->typeBlock.action.target = v.get();
    EXPECT_NE(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), nullptr);
    EXPECT_EQ(gSounds.back(), v->centre);
    EXPECT_EQ(pad.requested & kPadLastContactLanded, kPadLastContactLanded);
    EXPECT_FLOAT_EQ(v->velocity[2], 2.0f); // the run speed over the attacker's factor, along its facing
    // A victim that cannot be pushed stays put.
    v->velocity[2] = 0.0f;
    v->stateFlags |= 0x4;
    Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(v->velocity[2], 0.0f);
}

// A hero's second blow in a row raises its player's stud multiplier for two
// seconds; the first leaves it at 1.
TEST_F(MeleeTest, AHerosStreakRaisesItsPlayersStudMultiplier)
{
    // The setting is global, so its old value is kept here and put back at the end.
    const int32_t savedStreaks = gMeleeHeroStreaks;
    gMeleeHeroStreaks = 1;
    gAttackerWords.insert("hero");
    a->stateFlags |= kCharPlayerControlled;
    Pickups_AttachStudRecord(a.get(), 0);
    PlayerStudRecord* record = Pickups_StudRecordOf(a.get());
    ASSERT_NE(record, nullptr);
    const PlayerStudRecord saved = *record;
    record->multiplier = 1;
    record->multiplierTime = 0.0f;
    // The streak starts from nothing: the first blow leaves the multiplier at 1, the second makes
    // it 2 and starts its time.
    a->typeBlock.action.hitStreak = 0;
    ASSERT_NE(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), nullptr);
    EXPECT_EQ(record->multiplier, 1);
    ASSERT_NE(Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f), nullptr);
    EXPECT_EQ(record->multiplier, 2);
    EXPECT_FLOAT_EQ(record->multiplierTime, kMultiplierTime);
    *record = saved;
    a->typeBlock.coinCounter = nullptr;
    gMeleeHeroStreaks = savedStreaks;
}

TEST_F(MeleeTest, ActionTargetTurnsOnlyTowardsALiveTargetOrAPoint)
{
    const float ahead[3] = {0.0f, 0.0f, 5.0f}, behind[3] = {0.0f, 0.0f, -5.0f};
    ActionTargetYaw t = Character_ComputeActionTarget(a.get(), behind);
    EXPECT_EQ(t.found, 1);
    // Yaw counts 0x10000 to the full turn, with 0 along +z: straight behind is half a turn,
    // 0x8000, and +x is a quarter, 0x4000.
    EXPECT_EQ(t.yaw, 0x8000);
    EXPECT_EQ(a->targetYaw, 0x8000);
    EXPECT_EQ(a->facingYaw, 0) << "the turn itself is left to the facing update";
    // The lock holds back only the write to targetYaw; the yaw is still worked out and returned,
    // here 0.
    a->facingLock = 1;
    t = Character_ComputeActionTarget(a.get(), ahead);
    EXPECT_EQ(t.yaw, 0);
    EXPECT_EQ(a->targetYaw, 0x8000); // locked
    a->facingLock = 0;
    static const float kRecord[3] = {3.0f, 0.0f, 0.0f};
    gMeleeServices.recordCentre = [](const void*) { return kRecord; };
    // Only a non-null address is needed, since the hook ignores its argument and returns kRecord.
    a->typeBlock.action.targetRecord = &gHits;
    v->stateFlags = 0; // not live: the record is not consulted
    EXPECT_EQ(Character_ComputeActionTarget(a.get(), nullptr).found, 0);
    // With no target character the record is used instead: its centre at x = 3 lies along +x,
    // hence 0x4000.
    a->typeBlock.action.target = nullptr;
    t = Character_ComputeActionTarget(a.get(), nullptr);
    EXPECT_EQ(t.found, 1);
    EXPECT_EQ(t.yaw, 0x4000);
}

} // namespace
