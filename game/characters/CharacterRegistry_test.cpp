/*
 * Drives a local registry through adds, removes and use queries, checking the returned counts
 * along with the number of entries. The world argument is null throughout, since Add does not read
 * it.
 */
#include "game/characters/CharacterRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterRegistry, CountsUsesPerIdAndDropsAnIdWithItsLastUse)
{
    CharacterRegistry r;
    EXPECT_EQ(CharacterRegistry_Add(&r, nullptr, 4), 1);
    EXPECT_EQ(CharacterRegistry_Add(&r, nullptr, 9), 1);
    EXPECT_EQ(CharacterRegistry_Add(&r, nullptr, 4), 2);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(CharacterRegistry_Remove(&r, 4), 1);
    EXPECT_EQ(CharacterRegistry_Uses(&r, 4), 1);
    EXPECT_EQ(CharacterRegistry_Remove(&r, 4), 0);
    EXPECT_EQ(CharacterRegistry_Uses(&r, 4), 0);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(CharacterRegistry_Uses(&r, 9), 1); // the later entry moved up intact
    EXPECT_EQ(CharacterRegistry_Remove(&r, 4), -1); // not registered: nothing changes
    EXPECT_EQ(CharacterRegistry_Uses(&r, 9), 1);
}

TEST(CharacterRegistry, RefusesBadIdsAndAFullTable)
{
    CharacterRegistry r;
    EXPECT_EQ(CharacterRegistry_Add(&r, nullptr, -1), 0);
    // Above INT16_MAX (32767), so it would not fit the entry's 16-bit id.
    EXPECT_EQ(CharacterRegistry_Add(&r, nullptr, 40000), 0);
    EXPECT_EQ(CharacterRegistry_Add(nullptr, nullptr, 3), 0);
    EXPECT_EQ(CharacterRegistry_Remove(nullptr, 3), -1);
    EXPECT_EQ(CharacterRegistry_Uses(nullptr, 3), 0);
    EXPECT_EQ(r.count, 0);
    // Ids 0 to 63 fill all the entries, each new and so returning 1.
    for (int32_t id = 0; id < kCharacterRegistrySize; ++id)
        ASSERT_EQ(CharacterRegistry_Add(&r, nullptr, id), 1);
    EXPECT_EQ(CharacterRegistry_Add(&r, nullptr, kCharacterRegistrySize), 0); // full: refused
    // The search comes before the capacity check, so a full table blocks new ids only.
    EXPECT_EQ(CharacterRegistry_Add(&r, nullptr, 5), 2);                      // a known id still counts
    EXPECT_EQ(r.count, kCharacterRegistrySize);
}

} // namespace
