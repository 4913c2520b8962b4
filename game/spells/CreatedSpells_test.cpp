#include "game/spells/CreatedSpells.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/actions/Targets.h"

#include <gtest/gtest.h>

namespace {

int32_t gEntries = 0;
int32_t gWheelSetUps = 0;

class CreatedSpells : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gCreatedSpells;
        savedWheel_ = gLevelRules.spellWheel;
        gCreatedSpells = CreatedSpellServices{};
        gCreatedSpells.wheelEntries = [](const CharacterInstance*) { return gEntries; };
        gCreatedSpells.setUpWheel = [](CharacterInstance*) { ++gWheelSetUps; };
        gLevelRules.spellWheel = nullptr;
        gEntries = 0;
        gWheelSetUps = 0;
        TargetLists_Create(kTargetListCount, kTargetListCapacity);
    }
    void TearDown() override
    {
        TargetLists_Destroy();
        gCreatedSpells = saved_;
        gLevelRules.spellWheel = savedWheel_;
    }
    CreatedSpellServices saved_;
    void* savedWheel_ = nullptr;
};

TEST_F(CreatedSpells, PlayersWithTwoWheelEntriesTakeTheirSlotsList)
{
    CharacterInstance c;
    c.playerIndex = 1;
    gEntries = 1;
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(c.targetList, nullptr);
    gEntries = 4;
    Character_OnCreatedSpells(&c);
    ASSERT_EQ(c.targetList, TargetLists_Get(1));
    EXPECT_EQ(c.targetList->limit, 4);
    EXPECT_EQ(c.targetList->count, 0);
    // Changed type: the list starts empty again, at most the pool's capacity.
    c.targetList->count = 2;
    gEntries = 40;
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(c.targetList->count, 0);
    EXPECT_EQ(c.targetList->limit, kTargetListCapacity);
    gEntries = 0;
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(c.targetList, nullptr);
    // Without a pool nobody gets a list; non-players and slots from 8 on are left alone.
    TargetLists_Destroy();
    gEntries = 4;
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(c.targetList, nullptr);
    TargetLists_Create(kTargetListCount, kTargetListCapacity);
    CharacterInstance other;
    other.playerIndex = 8;
    Character_OnCreatedSpells(&other);
    other.playerIndex = -1;
    Character_OnCreatedSpells(&other);
    EXPECT_EQ(other.targetList, nullptr);
    EXPECT_EQ(gWheelSetUps, 0);
}

TEST_F(CreatedSpells, TheWheelWithItsStateAndWithoutW)
{
    // Attribute flag W is the type's flag that leaves it out of the spell rules.
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance c;
    c.entry = &entry;
    c.playerIndex = 0;
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(gWheelSetUps, 0);
    int wheel = 0;
    gLevelRules.spellWheel = &wheel;
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(gWheelSetUps, 1);
    params.noSpellRules = 1;
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(gWheelSetUps, 1);
}

} // namespace
