#include "game/spells/CreatedSpells.h"

#include "game/characters/CharacterInstance.h"
#include "game/actions/Targets.h"
#include "game/levels/LevelRuleHooks.h"

#include <gtest/gtest.h>

namespace {

// No character type gives spell-wheel entries: a player created or changed drops the list it
// had, with the pool in place or not; non-players and slots from 8 on are left alone.
TEST(CreatedSpells, APlayerWithoutWheelEntriesKeepsNoTargetList)
{
    TargetLists_Create(kTargetListCount, kTargetListCapacity);
    CharacterInstance c;
    c.playerIndex = 1;
    c.targetList = TargetLists_Get(1);
    ASSERT_NE(c.targetList, nullptr);
    Character_OnCreatedSpells(&c);
    EXPECT_EQ(c.targetList, nullptr);
    CharacterInstance other;
    other.targetList = TargetLists_Get(0);
    for (int8_t slot : {int8_t(8), int8_t(-1)}) {
        other.playerIndex = slot;
        Character_OnCreatedSpells(&other);
        EXPECT_EQ(other.targetList, TargetLists_Get(0)) << int(slot);
    }
    TargetLists_Destroy();
    Character_OnCreatedSpells(nullptr);
}

} // namespace
