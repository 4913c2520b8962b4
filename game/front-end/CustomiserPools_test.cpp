/*
 * Builds the pools from a small character table whose types are given materials, accessories and
 * collected or available states, then checks the lists and the picks. The first test covers what
 * gathering puts in and in which order. The stepping fixture builds one list of four names that
 * its tests walk under changing availability. Each pool is cleared before it goes out of scope,
 * because its destructor does not free the parts.
 */
#include "game/front-end/CustomiserPools.h"

#include "game/front-end/CustomiserTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CustomiserPoolsTest, EachNameOnceCustomTypesFirstCreditedToTheFirstWearer)
{
    CustomiserRoom room(8);
    // Type 5 is the only custom type, so its body comes first although types 2, 3 and 4 precede it
    // in the table.
    room.Params(5).customSlot = 1;
    room.SetMaterial(5, 1, "chars/Body_A");
    room.SetMaterial(2, 1, "CHARS\\BODY_a"); // the same path in another case
    room.SetMaterial(3, 1, "chars\\body_b");
    room.SetMaterial(3, 7, "chars/back_b");
    room.SetMaterial(4, 1, "chars\\body_c");
    room.Params(4).creditedType = 3;
    room.SetMaterial(6, 1, "chars\\body_d"); // not collected
    room.SetAttachment(3, 0, "hats/top");
    for (int32_t t : {2, 3, 4})
        room.SetCollected(t);
    CustomiserMaterialsPool materials;
    CustomiserAccessoriesPool accessories;
    materials.Build(&room.world);
    accessories.Build(&room.world);
    EXPECT_TRUE(materials.flags & kPoolBuilt);
    // Types 5, 3 and 4 each bring one name; type 2 repeats that of type 5 and type 6 is not
    // collected.
    ASSERT_EQ(CustomiserPool_Count(&materials, 1), 3u);
    EXPECT_STREQ(CustomiserPool_At(&materials, 1, 0)->name, "chars\\Body_A");
    EXPECT_EQ(CustomiserPool_At(&materials, 1, 0)->sourceType, 5);
    EXPECT_STREQ(CustomiserPool_At(&materials, 1, 1)->name, "chars\\body_b");
    EXPECT_STREQ(CustomiserPool_At(&materials, 1, 1)->linkedName, "chars\\back_b");
    EXPECT_EQ(CustomiserPool_At(&materials, 1, 1)->linkedCategory, 7);
    // Type 5 wears no back, so there is no linked name.
    EXPECT_EQ(CustomiserPool_At(&materials, 1, 0)->linkedName, nullptr);
    EXPECT_EQ(CustomiserPool_At(&materials, 1, 2)->sourceType, 2); // credited-type value 3
    // The linked back is also an entry of its own in category 7, and has no link there.
    EXPECT_EQ(CustomiserPool_Count(&materials, 7), 1u);
    EXPECT_EQ(CustomiserPool_At(&materials, 7, 0)->linkedCategory, -1);
    EXPECT_EQ(CustomiserPool_Find(&materials, 1, "CHARS/BODY_B"), 1);
    EXPECT_EQ(CustomiserPool_Count(&accessories, 0), 1u);
    EXPECT_STREQ(CustomiserPool_At(&accessories, 0, 0)->name, "hats\\top");
    materials.Clear();
    EXPECT_EQ(CustomiserPool_Count(&materials, 1), 0u);
    EXPECT_FALSE(materials.flags & kPoolBuilt);
    accessories.Clear();
}

// Type t wears "arms" followed by t, so in category 2 name, position and type share one number.
class PoolStepping : public ::testing::Test {
protected:
    PoolStepping() : room(8)
    {
        for (int32_t t = 0; t < 4; ++t) {
            room.SetMaterial(t, 2, "arms" + std::to_string(t));
            room.SetCollected(t);
        }
        pool.Build(&room.world);
    }
    ~PoolStepping() override { pool.Clear(); }
    CustomiserRoom room;
    CustomiserMaterialsPool pool;
};

TEST_F(PoolStepping, NextAvailableStepsWrapsAndStartsFromTheFirstWhenTheCurrentIsMissing)
{
    room.SetAvailable({0, 2, 3});
    EXPECT_STREQ(CustomiserPool_NextAvailable(&pool, 2, "unknown", 0), "arms0");
    EXPECT_STREQ(CustomiserPool_NextAvailable(&pool, 2, "arms0", 0), "arms2"); // 1 is not available
    EXPECT_STREQ(CustomiserPool_NextAvailable(&pool, 2, "arms0", 1), "arms3"); // backwards from the first
    EXPECT_STREQ(CustomiserPool_NextAvailable(&pool, 2, "arms3", 0), "arms0");
    room.SetAvailable({2});
    EXPECT_STREQ(CustomiserPool_NextAvailable(&pool, 2, "unknown", 0), "arms2"); // the first is not available
    EXPECT_STREQ(CustomiserPool_NextAvailable(&pool, 2, "arms2", 0), "arms2");   // a full turn comes back
    room.SetAvailable({});
    // "arms1" is in the list, but a full turn finds nothing available.
    EXPECT_EQ(CustomiserPool_NextAvailable(&pool, 2, "arms1", 0), nullptr);
    EXPECT_EQ(CustomiserPool_NextAvailable(&pool, 3, "arms1", 0), nullptr); // an empty list
}

TEST_F(PoolStepping, ARandomPickProbesWithGrowingSteps)
{
    room.SetAvailable({2});
    // Looks for a seed whose first draw, reduced as the pick does it, starts at position 3. The
    // lambda takes the seed by value, so drawing from it changes only a copy.
    CustomiserRoom::SeedWhere([](uint32_t s) { return RyRandState(&s) / 65536u % 4u == 3u; });
    EXPECT_STREQ(CustomiserPool_PickRandom(&pool, 2), "arms2"); // probes 3, 0, 2
    room.SetAvailable({});
    CustomiserRoom::SeedWhere([](uint32_t s) { return RyRandState(&s) / 65536u % 4u == 1u; });
    EXPECT_EQ(CustomiserPool_PickRandom(&pool, 2), nullptr);
    EXPECT_EQ(CustomiserPool_PickRandom(&pool, 5), nullptr);
    // A custom source type is always available.
    room.Params(1).customSlot = 4;
    CustomiserRoom::SeedWhere([](uint32_t s) { return RyRandState(&s) / 65536u % 4u == 0u; });
    EXPECT_STREQ(CustomiserPool_PickRandom(&pool, 2), "arms1");
}

} // namespace
