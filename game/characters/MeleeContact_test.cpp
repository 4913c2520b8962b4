#include "game/characters/MeleeContact.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/pickups/StudValues.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/gizmos/BlowUpRecords_test.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/sound/SoundObject.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A blow the victim's hit handling took: the hit points it cost.
struct Hit {
    CharacterInstance* victim;
    int32_t lost;
};
constexpr int8_t kVictimHitPoints = 10;
constexpr uint32_t kVictimWasHit = 0x2; // the hit handling's mark on its victim
std::vector<Hit> gHits;

// An attacker at the origin facing +z with reach 1.0, a live creature of
// reach 0.5 in front; both punch-capable, nobody busy or guarded.
struct MeleeTest : ::testing::Test {
    void SetUp() override
    {
        gHits.clear();
        a = std::make_unique<CharacterInstance>();
        v = std::make_unique<CharacterInstance>();
        a->stateFlags = v->stateFlags = 3;
        a->playerIndex = v->playerIndex = -1;
        a->scaledRadius = 1.0f;
        v->scaledRadius = 0.5f;
        a->typeBlock.action.id = gFixedActions.punch;
        a->typeBlock.action.target = v.get();
        v->typeBlock.action.id = -1;
        v->position[2] = 1.0f;
        v->centre[1] = 0.5f, v->centre[2] = 1.0f;
        // The attacker's type may punch.
        attackerType.params = &attackerTypeValues;
        chartypes::test::SetKeyword(attackerType, "can_punch");
        a->entry = &attackerType;
        v->hitPoints = v->maxHitPoints = kVictimHitPoints;
        // A level where any blow hurts, creature on creature too.
        savedWorld = gCurrentWorld;
        level.flags = 1u << 24;
        world.level = &level;
        gCurrentWorld = &world;
        Game_SetRandomSeed(1);
        // The hit handling knows the game's own action ids.
        savedHitActions = gHitActions;
        HitActionIds_Load();
    }
    // The contact test; a blow that reached the victim's hit handling is noted, and the victim
    // made whole and unprotected again for the next.
    const float* Contact()
    {
        const uint32_t live = v->stateFlags;
        const float* point = Character_MeleeContact(a.get(), v.get(), 0.0f, 0.0f);
        if (v->flags4532 & kVictimWasHit) {
            EXPECT_EQ(v->lastAttacker, a.get());
            gHits.push_back({v.get(), kVictimHitPoints - v->hitPoints});
            v->flags4532 &= ~kVictimWasHit;
            v->hitPoints = kVictimHitPoints;
            v->protectionTimer = v->hurtCooldown = v->deadTime = 0.0f;
            v->stateFlags = live;
        }
        return point;
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld;
        gHitActions = savedHitActions;
    }
    HitActionIds savedHitActions;
    WorldInfo world;
    LevelRecord level;
    WorldInfo* savedWorld = nullptr;
    GameActionsInUse inUse;
    std::unique_ptr<CharacterInstance> a, v;
    CharacterParams attackerTypeValues;
    CharListEntry attackerType;
};

TEST_F(MeleeTest, ReachIsStrictAndASideOnVictimIsHitBothWays)
{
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
        a->typeBlock.action.flags = k.backwards ? kActionStateBackwards : 0;
        const float* point = Contact();
        EXPECT_EQ(point != nullptr, k.hit) << k.x << "," << k.z << " " << k.backwards;
        EXPECT_EQ(gHits.size(), k.hit ? 1u : 0u);
        if (k.hit) {
            EXPECT_EQ(point, v->centre);
            EXPECT_EQ(gHits[0].lost, 1);
        }
    }
}

TEST_F(MeleeTest, PlayersPunchingEachOtherOnlyHitWithTheBeastFlag)
{
    a->stateFlags |= kCharPlayerControlled;
    v->stateFlags |= kCharPlayerControlled;
    a->playerIndex = 0, v->playerIndex = 1;
    v->typeBlock.action.id = gFixedActions.punch;
    EXPECT_EQ(Contact(), nullptr);
    EXPECT_TRUE(gHits.empty());
    chartypes::test::SetKeyword(attackerType, "beast");
    EXPECT_NE(Contact(), nullptr);
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].lost, 0) << "a player busy punching loses nothing to the blow";
    // A victim whose own state bits (0x200) leave the clash rule out is hit without it.
    chartypes::test::SetKeyword(attackerType, "beast", false);
    v->flags4548 = 0x200;
    EXPECT_NE(Contact(), nullptr);
    EXPECT_EQ(gHits.size(), 2u);
}

TEST_F(MeleeTest, AGuardingVictimReactsAndTurnsButIsNeverDamaged)
{
    v->typeBlock.action.id = gFixedActions.hold;
    v->hitAnims[0] = 120;
    // The victim's type has the reaction.
    actiontest::TypeAnims victimAnims;
    victimAnims.Have({120});
    victimAnims.Give(v.get());
    v->facingYaw = 0x1234;
    EXPECT_EQ(Contact(), v->centre);
    EXPECT_TRUE(gHits.empty());
    EXPECT_EQ(v->typeBlock.action.animation, 120);
    EXPECT_EQ(v->facingYaw, 0x8000); // the attacker lies straight behind along -z
    EXPECT_EQ(v->typeBlock.action.id, gFixedActions.hold);
    // Without a reaction the guard ends; still no damage.
    victimAnims.Remove(120);
    EXPECT_EQ(Contact(), v->centre);
    EXPECT_EQ(v->typeBlock.action.id, -1);
    EXPECT_TRUE(gHits.empty());
    v->record = nullptr;
}

TEST_F(MeleeTest, SuperStrengthFellsCreaturesButHitsPlayersOnce)
{
    chartypes::test::SetKeyword(attackerType, "super_strength");
    ASSERT_EQ(Extras_MaskFlags(0x1000, 0), 0u);
    Contact();
    v->playerIndex = 2;
    Contact();
    ASSERT_EQ(gHits.size(), 2u);
    EXPECT_EQ(gHits[0].lost, kVictimHitPoints) << "felled at one blow";
    EXPECT_EQ(gHits[1].lost, 1);
}

TEST_F(MeleeTest, AMissedSwingSoundsAtTheAttackerAndTheBlowPushesTheVictim)
{
    // The attacker's type has a punch-hit sound, resident in the real sound system.
    ry::test::SoundScope sound({"punch"});
    ASSERT_TRUE(sound.ok());
    std::vector<uint16_t> sounds(24, 0xFFFF);
    sounds[14] = static_cast<uint16_t>(sound.Index("punch"));
    CharacterParams attackerParams;
    attackerParams.sounds = sounds.data();
    CharListEntry attackerEntry;
    attackerEntry.params = &attackerParams;
    chartypes::test::SetKeyword(attackerEntry, "can_punch");
    a->entry = &attackerEntry;
    a->centre[1] = 0.75f;
    // A listener at the origin keeps the sounds where they were played.
    const RySoundListener keptListener = rySoundListeners[0];
    static const float kListener[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    rySoundListeners[0] = {kListener, 0, 0, 1};
    auto playedAt = [&](const float* at) {
        for (const SfxVoiceSlot& slot : sound.sound()->voices)
            if (slot.object && slot.object->sampleAsked == sound.Index("punch") && slot.object->matrix[12] == at[0] &&
                slot.object->matrix[13] == at[1] && slot.object->matrix[14] == at[2])
                return true;
        return false;
    };
    // The victim's type runs at 4; the attacker moves at twice its speed.
    CharacterParams params;
    params.runSpeed = 4.0f;
    CharListEntry entry;
    entry.params = &params;
    v->entry = &entry;
    a->typeBlock.speedFactor = 2.0f;
    GamePadState pad;
    pad.requested = kPadLastContactLanded;
    a->typeBlock.control = &pad;
    a->typeBlock.action.target = nullptr;
    EXPECT_EQ(Contact(), nullptr);
    EXPECT_EQ(sound.Voices("punch"), 1);
    EXPECT_TRUE(playedAt(a->centre)) << "a swing at nothing sounds where the attacker is";
    EXPECT_EQ(pad.requested & kPadLastContactLanded, 0u);
    a->typeBlock.action.target = v.get();
    EXPECT_NE(Contact(), nullptr);
    EXPECT_TRUE(playedAt(v->centre)) << "a blow sounds where it lands";
    EXPECT_EQ(pad.requested & kPadLastContactLanded, kPadLastContactLanded);
    EXPECT_FLOAT_EQ(v->velocity[2], 2.0f); // the run speed over the attacker's factor, along its facing
    // A victim that cannot be pushed stays put.
    v->velocity[2] = 0.0f;
    v->stateFlags |= 0x4;
    Contact();
    EXPECT_FLOAT_EQ(v->velocity[2], 0.0f);
    rySoundListeners[0] = keptListener;
}

// A hero's second blow in a row raises its player's stud multiplier for two
// seconds; the first leaves it at 1. The victim is a goodie the hero's blows do
// not hurt (on a level where not every blow hurts): a hurting blow leaves its
// victim protected, and a protected victim counts no streak.
TEST_F(MeleeTest, AHerosStreakRaisesItsPlayersStudMultiplier)
{
    const int32_t savedStreaks = gMeleeHeroStreaks;
    gMeleeHeroStreaks = 1;
    chartypes::test::SetKeyword(attackerType, "hero");
    a->stateFlags |= kCharPlayerControlled;
    level.flags = 0;
    v->sideFlags = 0x400;
    Pickups_AttachStudRecord(a.get(), 0);
    PlayerStudRecord* record = Pickups_StudRecordOf(a.get());
    ASSERT_NE(record, nullptr);
    const PlayerStudRecord saved = *record;
    record->multiplier = 1;
    record->multiplierTime = 0.0f;
    a->typeBlock.action.hitStreak = 0;
    ASSERT_NE(Contact(), nullptr);
    EXPECT_EQ(record->multiplier, 1);
    ASSERT_NE(Contact(), nullptr);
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
    EXPECT_EQ(t.yaw, 0x8000);
    EXPECT_EQ(a->targetYaw, 0x8000);
    EXPECT_EQ(a->facingYaw, 0) << "the turn itself is left to the facing update";
    a->facingLock = 1;
    t = Character_ComputeActionTarget(a.get(), ahead);
    EXPECT_EQ(t.yaw, 0);
    EXPECT_EQ(a->targetYaw, 0x8000); // locked
    a->facingLock = 0;
    // A target record that is no breakable of the level gives nothing to turn to.
    a->typeBlock.action.targetRecord = &gHits;
    a->typeBlock.action.target = nullptr;
    EXPECT_EQ(Character_ComputeActionTarget(a.get(), nullptr).found, 0);
}

// A level whose gizmo file holds one breakable crate at (3, 0, 0), and an attacker at the origin
// facing +z with a dead character as its target.
class MeleeBreakableTarget : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedSpecialHooks_ = gSpecialHooks;
        savedSceneClass_ = gSpecialSceneClass;
        GizmoFixture::SetUp();
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials_);
        world.specialSystem = &specials_;
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName("crate");
        object->SetVisible(1);
        SpecialSystem_CreateSpecial(&specials_, object, 3);
        using gizmo_test::Giz;
        Giz section;
        const Giz crate = gizmo_test::Record(12, "crate1", "crate", 0, 0, "", 0.0f, 1);
        section.i32(12).i32(1).raw(crate.bytes.data(), crate.bytes.size());
        Giz file;
        file.i32(11).section("Blowup", section).i32(0).u8(0);
        ASSERT_TRUE(LoadGizBytes(file.bytes));
        crate_ = dynamic_cast<BlowUp*>(GizmoSys_GetManager(sys, 1)->gizmos.First());
        ASSERT_NE(crate_, nullptr);
        crate_->Reset(&world);
        const float at[3] = {3.0f, 0.0f, 0.0f};
        std::memcpy(crate_->centre, at, sizeof at);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        SpecialSystem_DeleteAll(&specials_);
        gSpecialHooks = savedSpecialHooks_;
        gSpecialSceneClass = savedSceneClass_;
    }
    static constexpr GizmoTypeTableRow kTypes[] = {
        {gizmo_test::RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
    SpecialHooks savedSpecialHooks_;
    int32_t savedSceneClass_ = -1;
    SpecialSystem specials_;
    BlowUp* crate_ = nullptr;
};

// With no live target character, the action turns to its target record's centre when that
// record is one of the level's breakables.
TEST_F(MeleeBreakableTarget, TheActionTurnsToItsBreakableTargetsCentre)
{
    CharacterInstance attacker, victim;
    attacker.stateFlags = 3;
    attacker.typeBlock.action.target = &victim; // not live: the record is not consulted
    attacker.typeBlock.action.targetRecord = crate_;
    EXPECT_EQ(Character_ComputeActionTarget(&attacker, nullptr).found, 0);
    attacker.typeBlock.action.target = nullptr;
    const ActionTargetYaw t = Character_ComputeActionTarget(&attacker, nullptr);
    EXPECT_EQ(t.found, 1);
    EXPECT_EQ(t.yaw, 0x4000);
    EXPECT_EQ(attacker.targetYaw, 0x4000);
}

// A punch keeps the breakable it found as the character's target object: a blow with no
// victim lands on it, one hit at a time, until the crate breaks.
TEST_F(MeleeBreakableTarget, APunchsBlowWithNoVictimLandsOnItsTargetObject)
{
    CharacterInstance attacker;
    attacker.stateFlags = 3;
    attacker.boxMin[1] = -1.0f;
    attacker.boxMax[1] = 2.0f;
    crate_->hitsLeft = 2;
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "no target: nothing is hit";
    EXPECT_EQ(crate_->hitsLeft, 2);
    attacker.targetObject = crate_;
    const float* at = Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f);
    ASSERT_EQ(at, crate_->centre);
    EXPECT_EQ(crate_->hitsLeft, 1);
    EXPECT_FALSE(crate_->state & kBlowUpBroken);
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), crate_->centre);
    EXPECT_TRUE(crate_->state & kBlowUpBroken);
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "a broken crate takes no more blows";
}

} // namespace
