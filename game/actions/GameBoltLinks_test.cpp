/*
 * Walks the bolt link table as far as its null name and checks the names, id slots and callbacks
 * that code relying on table positions needs.
 */
#include "game/actions/GameBoltLinks.h"

#include "game/actions/BoltTypes.h"
#include "game/characters/MagicEffects.h"
#include "game/hud/BoltCharges.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(GameBoltLinks, ThirtySixNamedEntriesWithSpellHitsAtTheSpellPositions)
{
    const BoltTypeLink* links = Game_BoltTypeLinks();
    ASSERT_NE(links, nullptr);
    int32_t count = 0;
    std::set<std::string> names;
    std::set<int32_t> spellPositions;
    for (const BoltTypeLink* l = links; l->name; ++l, ++count) {
        // Stops the walk if the closing null name is ever lost.
        ASSERT_LT(count, kGameBoltLinks);
        // Strictly less, which leaves room for the terminating zero.
        EXPECT_LT(std::string(l->name).size(), size_t(kBoltTypeNameSize)) << l->name;
        EXPECT_TRUE(names.insert(l->name).second) << "duplicate " << l->name;
        ASSERT_NE(l->id, nullptr);
        // Subtracting the array's start turns the id pointer into its position. The 36 entries
        // cover only 35 positions: entry 5 points at position 0, so position 5 never turns up.
        const int32_t position = int32_t(l->id - gGameBoltLinkIds);
        ASSERT_GE(position, 0);
        ASSERT_LT(position, kGameBoltLinks);
        if (l->callbacks.characterHit == Character_OnSpellHit)
            spellPositions.insert(position);
    }
    EXPECT_EQ(count, kGameBoltLinks);
    // Moving a spell between the plain and spell callbacks has to be matched in this set.
    EXPECT_EQ(spellPositions, (std::set<int32_t>{1, 4, 6, 7, 10, 12, 16, 18, 22, 23, 24, 25, 29, 30, 35}));
    EXPECT_EQ(links[kBoltLinkFire].id, links[5].id) << "the fire hazard's forms share one id";
    EXPECT_EQ(links[kBoltLinkWeb].id, &gGameBoltLinkIds[kBoltLinkWeb]);
    EXPECT_EQ(links[33].callbacks.frame, HomingBolt_Update) << "the charge bolts steer themselves";
    EXPECT_EQ(links[33].callbacks.end, HomingBolt_Hit);
}

TEST(GameBoltLinks, TorpedoDefaultsAreATableTheLinkPassCanRead)
{
    const BoltTypeCallbacks* defaults = Game_TorpedoDefaults();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->characterHit, nullptr);
}

} // namespace
