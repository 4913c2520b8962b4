// The effect and special-move rows on records of the real character pool,
// through the game's action table, and the guided missile's launch and
// impact on the real parts module.

#include "game/actions/SpecialMoves.h"
#include "game/aiscript/AIGameMissile.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/combat/Impacts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the rows against a fresh character pool and an empty special-move table. Both the table and
// the impact list are global, so each test has to put them back.
class AIGameEffectRows : public testing::Test {
protected:
    void SetUp() override
    {
        // The table is saved before it is emptied, because TearDown restores it from this copy.
        keptMoves_ = gSpecialMoves;
        gSpecialMoves = SpecialMoveTable{};
        characters_.emplace(true);
        ASSERT_NE(characters_->pool, nullptr);
        Impacts_Clear();
    }
    void TearDown() override
    {
        // The impacts hold pointers to their source characters, so the list is emptied before the
        // pool that owns them is destroyed.
        Impacts_Clear();
        characters_.reset();
        gSpecialMoves = keptMoves_;
    }
    // Builds a character with no spawner (slot 255) and no running action (id -1). Position and
    // centre get the same x because AddImpact uses the one and AddVfx the other.
    CharacterInstance* Make(const char* name, float x = 0.0f)
    {
        CharacterInstance* c = characters_->Add(name, kCharInUse | kCharActive);
        c->ai.spawnerSlot = 255;
        c->position[0] = c->centre[0] = x;
        c->typeBlock.action.id = -1;
        return c;
    }
    // A null self stands for a level script. The same instance_ is passed on each call, so scratch
    // written by a first call is still there when first is 0.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self, int32_t first = 1)
    {
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, self, first);
    }

    // Optional so that the pool can be created in SetUp and destroyed at a chosen point in
    // TearDown, ahead of the table's restore.
    std::optional<AIGameTestCharacterPool> characters_;
    AIScriptInstance instance_{};
    SpecialMoveTable keptMoves_{};
};

TEST_F(AIGameEffectRows, ClearBoltTargPosKeepsThePointAndStopsAiming)
{
    CharacterInstance* self = Make("archer");
    self->aimPoint[0] = 1.0f;
    self->aimPoint[1] = 2.0f;
    self->aimPoint[2] = 3.0f;
    // The bits of 0x5 are unrelated flags that must survive when bit 22 is cleared.
    self->behaviourFlags[0] = (1u << 22) | 0x5;
    // The row must act the same on first and later calls, so both are run.
    for (int32_t first : {1, 0}) {
        // Taken before the loop changes the aim point: 2 in the first round and 7 in the second.
        const float aimed = self->aimPoint[1];
        EXPECT_EQ(Run("ClearBoltTargPos", {}, self, first), 1);
        EXPECT_EQ(self->behaviourFlags[0], 0x5u);
        EXPECT_FLOAT_EQ(self->previousAimPoint[1], aimed);
        self->behaviourFlags[0] |= 1u << 22;
        self->aimPoint[1] = 7.0f; // every call copies anew
    }
    EXPECT_EQ(Run("ClearBoltTargPos", {}, nullptr), 1);
}

TEST_F(AIGameEffectRows, AddImpactAtTheCharacterOnEveryCall)
{
    CharacterInstance* self = Make("ogre", 4.0f);
    // The order of the cases matters. The third has no "PlayerImmune" of its own and gets 129 from
    // the second case's scratch byte, while the last is a first call again and drops back to 1.
    const struct {
        std::vector<std::string> words;
        int32_t first;
        float radius;
        uint32_t flags;
    } cases[] = {
        {{}, 1, 1.5f, 1},
        {{"Radius=3", "PlayerImmune"}, 1, 3.0f, 129},
        {{"Radius=2"}, 0, 2.0f, 129}, // PlayerImmune was given on the line's first call
        {{"Radius=2", "PlayerImmune"}, 0, 2.0f, 129},
        {{"Radius=2"}, 1, 2.0f, 1},
    };
    // Nothing clears the list between cases, so the count grows by one each time and the newest
    // impact is at n - 1.
    int32_t n = 0;
    for (const auto& k : cases) {
        EXPECT_EQ(Run("AddImpact", k.words, self, k.first), 1);
        ASSERT_EQ(Impacts_Count(), ++n);
        const AreaImpact* i = Impacts_Get(n - 1);
        EXPECT_EQ(i->source, self);
        EXPECT_FLOAT_EQ(i->position[0], 4.0f);
        EXPECT_FLOAT_EQ(i->radius, k.radius);
        EXPECT_EQ(i->flags, k.flags);
    }
    EXPECT_EQ(Run("AddImpact", {}, nullptr), 1);
    EXPECT_EQ(Impacts_Count(), n) << "a level script has no character to centre it on";
    // The row still finishes with 1 here, since it does not pass on that the impact was refused.
    EXPECT_EQ(Run("AddImpact", {"Radius=0"}, self), 1);
    EXPECT_EQ(Impacts_Count(), n) << "no radius, no impact";
    // Fills whatever room the cases above left, so the next add is the first one over the limit.
    for (int32_t k = Impacts_Count(); k < kAreaImpacts; ++k)
        EXPECT_TRUE(Impacts_Add(self, self->position, 1.0f, 1));
    EXPECT_FALSE(Impacts_Add(self, self->position, 1.0f, 1)) << "the frame's list is full";
    EXPECT_EQ(Impacts_Get(kAreaImpacts), nullptr);
}

TEST_F(AIGameEffectRows, AddVfxNeedsAPlaceAndAType)
{
    // A level script with only a type has no position; a character without the
    // level's effect system starts nothing either. Both finish at once.
    EXPECT_EQ(Run("AddVfx", {"type=smoke"}, nullptr), 1);
    CharacterInstance* self = Make("wizard");
    // Unknown character and locator names leave the position at the wizard's centre, and the words
    // after a failed lookup must not upset the row.
    EXPECT_EQ(Run("AddVfx", {"type=smoke", "dx=1", "y=2", "character=nobody", "locator=nowhere"}, self), 1);
}

TEST_F(AIGameEffectRows, SpecialMoveRowsWithoutAMove)
{
    CharacterInstance* self = Make("brute");
    CharacterInstance* foe = Make("thief", 1.0f);
    // Without this link "opponent=myopponent" would find nobody, and the row would return before
    // it searched for a move at all.
    self->ai.creature.opponent = &foe->ai.creature;
    // No move table: nothing is found and nobody enters a move.
    EXPECT_EQ(Run("StartSpecialMove", {"opponent=myopponent", "button=SPECIAL", "phase=2", "SwapAttackVictim"}, self), 1);
    // Make set both ids to -1, so a change would show that a move was entered.
    EXPECT_EQ(self->typeBlock.action.id, -1);
    EXPECT_EQ(foe->typeBlock.action.id, -1);
    EXPECT_EQ(Run("StartSpecialMove", {"opponent=nobody"}, self), 1);
    EXPECT_EQ(Run("SpecialMoveReleaseVictim", {"releaseBoth"}, self), 1);
    EXPECT_EQ(Run("SpecialMoveReleaseVictim", {"character=nobody"}, self), 1);
    // The thief is found by name and becomes the target in place of the caller, yet without a move
    // there is nothing to release.
    EXPECT_EQ(Run("SpecialMoveReleaseVictim", {"character=thief"}, self), 1);
    EXPECT_EQ(foe->typeBlock.action.id, -1);
}

// ---- the guided missile --------------------------------------------------------------

struct Rumble {
    RyPadRecord* pad;
    float seconds;
    float strength;
};
// Global because the rumble hook is a lambda without captures, which cannot reach the fixture's
// members.
std::vector<Rumble> gRumbles;

// Gives the missile code a small part pool of its own and a rumble hook that only records. Each
// global it replaces is saved first and restored in TearDown.
class AIGameMissileFlight : public testing::Test {
protected:
    void SetUp() override
    {
        keptPool_ = effectParts;
        keptModule_ = partModule;
        keptRumble_ = gPadRumble;
        keptFrame_ = Game_FrameTime;
        // The comma joins the save and the clearing into one loop body. With empty slots, only
        // players a test adds can receive a rumble.
        for (int i = 0; i < kMaxPlayers; ++i)
            keptSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        effectParts = EffectPartPool{};
        // Room for four parts and 16 spare bytes. The pool is built over this buffer, so it has to
        // live as long as effectParts refers to it.
        memory_.assign(sizeof(EffectPart) * 4 + 16, 0);
        uint8_t* bump = memory_.data();
        Parts_Init(4, &bump, memory_.data() + memory_.size(), 0);
        AIGameMissile_Reset();
        gRumbles.clear();
        gPadRumble = [](RyPadRecord* pad, float seconds, int32_t, int32_t, float strength) {
            gRumbles.push_back({pad, seconds, strength});
        };
        // A tenth of a second, the same step that the flight test passes to Parts_Update.
        Game_FrameTime = 0.1f;
    }
    void TearDown() override
    {
        // The missiles are reset while the test's pool is still in place, before effectParts goes
        // back to the saved one.
        AIGameMissile_Reset();
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = keptSlots_[i];
        Game_FrameTime = keptFrame_;
        gPadRumble = keptRumble_;
        effectParts = keptPool_;
        partModule = keptModule_;
    }
    std::vector<uint8_t> memory_;
    EffectPartPool keptPool_;
    PartModuleState keptModule_;
    PadRumbleEntry keptRumble_ = nullptr;
    float keptFrame_ = 0.0f;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
};

TEST_F(AIGameMissileFlight, ALaunchedMissileFliesItsPartAndImpactsOnceAtTheEnd)
{
    // Launched along +x from (1, 2, 3).
    const float launch[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    AIGameMissile* m = AIGameMissile_Launch(launch, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->part, nullptr);
    EXPECT_EQ(AIGameMissile_Of(m->part), m);
    // 0x4000 is a quarter of the 65536 units in a full turn, the heading that points along +x.
    EXPECT_EQ(m->yaw, 0x4000);
    EffectPart* part = m->part;
    Parts_Update(0.1f);
    // One step of 0.1 seconds covers 3 units, so x goes from 1 to 4 while z stays at 3.
    EXPECT_NEAR(part->position[0], 1.0f + 3.0f, 1e-3f) << "30 units a second";
    EXPECT_NEAR(part->position[2], 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(part->matrix[12], part->position[0]);

    CharacterInstance hero;
    GamePadState pad;
    pad.engineRecord = &RyPadRecords[0];
    hero.typeBlock.control = &pad;
    hero.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    PlayerSlots[0] = &hero;
    // The missile gets an owner with a working pad, so a missing owner rumble below can only come
    // from there being no hit.
    m->owner = 0x1;
    // Killing the part ends the flight, which frees the missile and sets off the rumble.
    Part_Kill(part, 0);
    EXPECT_EQ(AIGameMissile_Of(part), nullptr) << "the slot is free again";
    // Ended without a hit: no owner rumble, only every player's short one.
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_FLOAT_EQ(gRumbles[0].strength, 0.7f);
    EXPECT_FLOAT_EQ(gRumbles[0].seconds, 0.1f);
    // The hero is a local, so the slot is cleared before it goes out of scope.
    PlayerSlots[0] = nullptr;
}

TEST_F(AIGameMissileFlight, TheOwnersPadsRumbleOnAHit)
{
    CharacterInstance first, second;
    GamePadState pads[2];
    pads[0].engineRecord = &RyPadRecords[0];
    pads[1].engineRecord = &RyPadRecords[1];
    first.typeBlock.control = &pads[0];
    second.typeBlock.control = &pads[1];
    PlayerSlots[0] = &first;
    PlayerSlots[1] = &second;
    // The owner is a mask of player slots: bit 0 is the first player, bit 1 the second, and 0x3
    // both. The value 255 rumbles nobody although its low bits are set, and neither does a missile
    // that did not hit.
    const struct {
        uint8_t owner;
        int32_t hit;
        std::vector<RyPadRecord*> pads;
    } cases[] = {
        {0x1, 1, {&RyPadRecords[0]}},
        {0x2, 1, {&RyPadRecords[1]}},
        {0x3, 1, {&RyPadRecords[0], &RyPadRecords[1]}},
        {0x3, 0, {}},
        {255, 1, {}},
    };
    for (const auto& k : cases) {
        gRumbles.clear();
        AIGameMissile m;
        m.owner = k.owner;
        Missile_RumbleOwner(&m, k.hit);
        // One pad may be rumbled several times in a row, so repeats are folded into one entry
        // before the pads are compared.
        std::vector<RyPadRecord*> seen;
        for (const Rumble& r : gRumbles)
            if (seen.empty() || seen.back() != r.pad)
                seen.push_back(r.pad);
        EXPECT_EQ(seen, k.pads) << int(k.owner) << "/" << k.hit;
        for (const Rumble& r : gRumbles)
            EXPECT_TRUE(r.seconds == 0.2f || r.strength == 0.8f);
    }
    // A null missile has to be accepted quietly.
    Missile_RumbleOwner(nullptr, 1);
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
}

TEST_F(AIGameMissileFlight, LaunchGuidedMissileWithoutItsObjectLaunchesNothing)
{
    AIScriptInstance instance{};
    EXPECT_EQ(AIGameTest_RunRowAs("LaunchGuidedMissile", {"from=nowhere", "dx=1"}, &instance, nullptr), 1);
    // The whole pool is searched, since a launched missile would show up as a live part in some
    // slot.
    for (int32_t i = 0; i < effectParts.count; ++i)
        EXPECT_EQ(effectParts.parts[i].flags & PART_STATE_LIVE, 0u);
}

} // namespace
