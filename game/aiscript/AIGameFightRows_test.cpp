// The fight settings rows on records of the real character pool, reached
// through the game's action table by name.

#include "game/characters/BrawlerClasses.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Freezing.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIRegistration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the fight settings rows by name on characters taken from a pool that is built for each test
// and dropped after it. Make adds a character, Run plays one script line with that character as
// the script's own, and the test then reads the character's fields. Tests that need bolt types,
// capability flags or the frozen action change global tables, which they save first and put back
// at their end. Many fields are given a value beforehand that the row would not write, so that a
// write and no write can be told apart.
class AIGameFightRows : public testing::Test {
protected:
    void SetUp() override
    {
        characters_.emplace(true);
        ASSERT_NE(characters_->pool, nullptr);
    }
    void TearDown() override { characters_.reset(); }
    // Every character made here starts with spawnerSlot 255, whatever the pool gave it. The pool
    // owns the record, so the pointer is good only until TearDown.
    CharacterInstance* Make(const char* typeName, uint32_t flags = kCharInUse | kCharActive)
    {
        CharacterInstance* c = characters_->Add(typeName, flags);
        c->ai.spawnerSlot = 255;
        return c;
    }
    // self is the character a row falls back on when no word names another. Pass 0 for first to
    // play a later call of the same script line.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self, int32_t first = 1)
    {
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, self, first);
    }

    // Optional, so that the pool is built in SetUp and destroyed in TearDown and not together with
    // the fixture object.
    std::optional<AIGameTestCharacterPool> characters_;
    AIScriptInstance instance_{};
};

TEST_F(AIGameFightRows, BrawlerClassesGiveTheirBlockMasks)
{
    CharacterInstance* self = Make("guard");
    // Word, expected class and expected block mask. ADVANCED shows that case doesn't matter, and
    // boxer, which is no class, gives class 0 with an empty mask.
    const struct {
        const char* word;
        uint8_t cls;
        uint16_t mask;
    } cases[] = {{"class=standard", 1, 0}, {"class=ADVANCED", 2, 0x100}, {"class=super", 3, 0x7BD},
                 {"class=sniper", 4, 0x2E0}, {"class=boxer", 0, 0}};
    for (const auto& k : cases) {
        // Filling the mask first shows that the row replaces it: standard and boxer expect 0,
        // which a mask that was only added to could not reach.
        self->blockMask = 0xFFFF;
        EXPECT_EQ(Run("SetBrawlerClass", {k.word}, self), 1);
        EXPECT_EQ(self->brawlerClass, k.cls) << k.word;
        EXPECT_EQ(self->blockMask, k.mask) << k.word;
    }
    // Only the first word names the class.
    Run("SetBrawlerClass", {"other", "class=super"}, self);
    EXPECT_EQ(self->brawlerClass, 0);
}

TEST_F(AIGameFightRows, SetAmmoTakesTheNamedBoltTypeOnTheFirstCallOnly)
{
    BoltType records[2];
    std::strcpy(records[0].name, "Laser");
    std::strcpy(records[1].name, "Dart");
    BoltTypeTable table;
    table.records = records;
    table.count = 2;
    BoltTypeTable* kept = gBoltTypeTable;
    // The table and its records are locals of this test, so the global pointer must be put back
    // before the test ends. Only EXPECT checks follow, which don't leave the function early.
    gBoltTypeTable = &table;
    CharacterInstance* self = Make("guard");
    // The lower-case dart finds the record Dart, whose place in the table, 1, is the id stored.
    EXPECT_EQ(Run("SetAmmo", {"name=dart"}, self), 1);
    EXPECT_EQ(self->ammoType, 1);
    Run("SetAmmo", {"name=Laser"}, self, 0);
    EXPECT_EQ(self->ammoType, 1) << "later calls change nothing";
    Run("SetAmmo", {"name=Rocket"}, self);
    EXPECT_EQ(self->ammoType, 0xFFFF) << "an unknown bolt leaves no ammunition";
    // 0 is a real bolt type here, Laser. Starting from it shows that a line without a name takes
    // the ammunition away and doesn't just leave it.
    self->ammoType = 0;
    Run("SetAmmo", {}, self);
    EXPECT_EQ(self->ammoType, 0xFFFF);
    gBoltTypeTable = kept;
}

TEST_F(AIGameFightRows, WeaponRows)
{
    CharacterInstance* self = Make("guard");
    EXPECT_EQ(Run("UseWeapon", {}, self), 1);
    EXPECT_EQ(self->behaviourFlags[1] & 0x10u, 0u) << "no weapon, no bit";
    self->weapon = 3;
    // Played as a later call on purpose: this row also acts when first is 0.
    Run("UseWeapon", {}, self, 0);
    EXPECT_EQ(self->behaviourFlags[1] & 0x10u, 0x10u);
    const CharacterInstance before = *self;
    EXPECT_EQ(Run("SetWeaponOut", {"character=guard", "FALSE"}, self), 1);
    EXPECT_EQ(std::memcmp(&before.behaviourFlags, &self->behaviourFlags, sizeof before.behaviourFlags), 0);
    EXPECT_EQ(Run("EngageBlowup", {}, self), 0);
    EXPECT_EQ(Run("EngageBlowup", {}, self, 0), 0) << "it never finishes";
}

TEST_F(AIGameFightRows, SetCapabilityAddsAndClearsTheRegisteredMasks)
{
    // The registry is copied by value, so that the test can empty it and register its own flags
    // without losing the ones that were there.
    AILinkFlagRegistry kept = gAILinkFlags;
    AINavLinkFlags_Reset();
    EXPECT_EQ(AI_CapabilityTable(), nullptr) << "no flags, no table";
    AINavLinkFlags_Register("Can Climb", "Climb", 0x4);
    AINavLinkFlags_Register("Can Swim", "Swim", 0x10);
    const AICapabilityName* table = AI_CapabilityTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0].mask, 0x4u);
    EXPECT_STREQ(table[1].name, "Swim");
    // The null name behind the last flag is the end mark on which SetCapability stops its search.
    EXPECT_EQ(table[2].name, nullptr);

    CharacterInstance* self = Make("guard");
    CharacterInstance* other = Make("thief");
    // The two masks are joined: 0x4 and 0x10 give 0x14. The names match without regard to case.
    Run("SetCapability", {"climb", "SWIM"}, self);
    EXPECT_EQ(self->ai.creature.capability, 0x14u);
    // 0x14 without Swim's 0x10 leaves 0x4. With first at 0 the line still works.
    Run("SetCapability", {"Swim", "FALSE"}, self, 0);
    EXPECT_EQ(self->ai.creature.capability, 0x4u) << "every call with words";
    Run("SetCapability", {"Fly", "FALSE"}, self);
    EXPECT_EQ(self->ai.creature.capability, 0x4u) << "no named mask, no change";
    Run("SetCapability", {"character=thief", "Swim"}, self);
    EXPECT_EQ(other->ai.creature.capability, 0x10u);
    EXPECT_EQ(self->ai.creature.capability, 0x4u);
    Run("SetCapability", {"character=nobody", "Climb"}, self);
    EXPECT_EQ(self->ai.creature.capability, 0x4u) << "a missed name writes nothing";
    gAILinkFlags = kept;
}

TEST_F(AIGameFightRows, AvoidanceRows)
{
    CharacterInstance* self = Make("guard");
    CharacterInstance* other = Make("thief");
    Run("SetAvoidPlayerRadius", {"2.5"}, self);
    EXPECT_FLOAT_EQ(self->avoidPlayerRadius[0], 2.5f);
    EXPECT_FLOAT_EQ(self->avoidPlayerRadius[1], 2.5f);
    Run("SetAvoidPlayerRadius", {"-3"}, self);
    EXPECT_EQ(self->avoidPlayerRadius[0], 0.0f) << "negative gives 0";
    EXPECT_EQ(self->avoidPlayerRadius[1], 0.0f);

    Run("DontAvoidCharacter", {"dont_avoid=thief"}, self);
    EXPECT_EQ(self->dontAvoid, other);
    // The pointer still holds the thief from the line above, so an unchanged value shows that the
    // failed lookup didn't clear it.
    Run("DontAvoidCharacter", {"dont_avoid=nobody"}, self);
    EXPECT_EQ(self->dontAvoid, other) << "no named character, nothing";
    Run("DontAvoidCharacter", {"character=thief", "dont_avoid=myself"}, self);
    EXPECT_EQ(other->dontAvoid, other) << "myself is the target itself";
    Run("DontAvoidCharacter", {"character=myself", "FALSE"}, self);
    EXPECT_EQ(self->dontAvoid, nullptr);
    // A pointer is planted on the other character, so that a FALSE meant for an unknown name would
    // be seen if it cleared the wrong one.
    other->dontAvoid = self;
    Run("DontAvoidCharacter", {"character=nobody", "FALSE"}, self);
    EXPECT_EQ(other->dontAvoid, self);
}

TEST_F(AIGameFightRows, FreezeFreezesThawsAndFreezesASet)
{
    const int16_t keptFrozen = gFixedActions.frozen;
    // A chosen id for the frozen action, so that the 29 read back from the character below shows
    // that freezing started this very action.
    gFixedActions.frozen = 29;
    CharacterInstance* self = Make("guard");
    CharacterInstance* a = Make("thief");
    CharacterInstance* b = Make("thief");
    CharacterInstance* c = Make("thief");
    // Two characters share group 5 and a third is in 6, so the set line must reach more than one
    // and still leave one out.
    a->ai.spawnGroup = b->ai.spawnGroup = 5;
    c->ai.spawnGroup = 6;

    Run("Freeze", {"FALSE"}, self);
    EXPECT_EQ(self->statusBits2 & kStatus2Frozen, 0u) << "FALSE on a thawed character does nothing";
    Run("Freeze", {}, self, 0);
    EXPECT_EQ(self->statusBits2 & kStatus2Frozen, 0u) << "first call only";
    Run("Freeze", {}, self);
    EXPECT_EQ(self->statusBits2 & kStatus2Frozen, kStatus2Frozen);
    EXPECT_EQ(self->typeBlock.action.id, 29);
    EXPECT_EQ(self->typeBlock.action.value, gFreezeTime) << "for the game's freeze time";
    // FALSE on a frozen character only brings its action value to 0. The row leaves the frozen bit
    // itself for the character's next update.
    Run("Freeze", {"FALSE"}, self);
    EXPECT_EQ(self->typeBlock.action.value, 0.0f) << "the freeze timer runs out";

    Run("Freeze", {"set=5", "FALSE"}, self);
    EXPECT_EQ(a->statusBits2 & kStatus2Frozen, kStatus2Frozen) << "FALSE is ignored with a set";
    EXPECT_EQ(b->statusBits2 & kStatus2Frozen, kStatus2Frozen);
    EXPECT_EQ(c->statusBits2 & kStatus2Frozen, 0u);
    // c belongs to group 6 and is thawed so far. It is frozen only because the row falls back to
    // its own character.
    Run("Freeze", {"set=40"}, c);
    EXPECT_EQ(c->statusBits2 & kStatus2Frozen, kStatus2Frozen) << "a set above 32 counts as none: the target";
    gFixedActions.frozen = keptFrozen;
}

} // namespace

namespace {

TEST_F(AIGameFightRows, SetForceTypeIsSharedByTheType)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance* self = Make("guard");
    CharacterInstance* twin = Make("guard");
    // Both characters point at one entry, so a type set through self must show up when it is read
    // through twin.
    self->entry = twin->entry = &entry;
    const struct {
        std::vector<std::string> words;
        uint8_t type;
    } cases[] = {{{"XY"}, 1}, {{"Y_only"}, 2}, {{"y"}, 2}, {{"XYZ"}, 0}, {{}, 0}};
    for (const auto& k : cases) {
        // None of the cases expects 7, so even an expected 0 proves that the row wrote the field.
        params.forceType = 7;
        Run("SetForceType", k.words, self);
        EXPECT_EQ(twin->entry->params->forceType, k.type);
    }
    // The last case left 0, while XY would give 1, so a write on this later call would show.
    Run("SetForceType", {"XY"}, self, 0);
    EXPECT_EQ(params.forceType, 0) << "first call only";
    // The entry is a local of this test. The characters let go of it here, before it goes out of
    // scope.
    self->entry = twin->entry = nullptr;
}

} // namespace
