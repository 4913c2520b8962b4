// Variants by name over the player slots, and the random variation.

#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <gtest/gtest.h>

namespace {

// Checks the name lookup against a hand-made character list and player slots, and the random
// variation over many seeds. Both tests work on globals, so the first saves the list and slots and
// puts them back at the end, and the second leaves the generator state at 0.
TEST(AIGameVariants, FindByVariantTakesTheFirstPlayerSlotOfThatVariant)
{
    CharListEntry* keptList = gCharList;
    int32_t keptCount = gCharListCount;
    CharacterInstance* keptSlots[kMaxPlayers];
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        keptSlots[i] = PlayerSlots[i];

    CharacterParams params[3];
    params[0].variant = 3;  // pixie
    params[1].variant = 10; // chesspiece_rook
    params[2].variant = 0;  // weirdo
    CharListEntry entries[3];
    for (int32_t i = 0; i < 3; ++i)
        entries[i].params = &params[i];
    gCharList = entries;
    gCharListCount = 3;
    CharacterInstance a, b, c, d;
    // The type id is the index into the list above, so b and c share variant 10 and only slot
    // order decides between them.
    a.typeId = 0;
    b.typeId = 1;
    c.typeId = 1;
    d.typeId = 2;
    for (CharacterInstance*& s : PlayerSlots)
        s = nullptr;
    PlayerSlots[1] = &a;
    PlayerSlots[3] = &b;
    PlayerSlots[5] = &c;

    EXPECT_EQ(AIGame_VariantByName("CHESSPIECE_ROOK"), 10);
    EXPECT_EQ(AIGame_VariantByName("dragon"), 0);
    EXPECT_EQ(AIGame_VariantByName(nullptr), 0);
    EXPECT_EQ(Player_FindByVariant(nullptr, "chesspiece_rook"), &b);
    EXPECT_EQ(Player_FindByVariant(nullptr, "pixie"), &a);
    // An unknown name searches for variant 0, so it finds nobody until d is placed.
    EXPECT_EQ(Player_FindByVariant(nullptr, "dragon"), nullptr) << "index 0, which no slot has";
    PlayerSlots[6] = &d;
    EXPECT_EQ(Player_FindByVariant(nullptr, "dragon"), &d);
    EXPECT_EQ(Player_FindByVariant(nullptr, "weirdo"), &d);

    for (int32_t i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = keptSlots[i];
    gCharList = keptList;
    gCharListCount = keptCount;
}

TEST(AIGameVariants, RandomiseDrawsTwoDifferentBytesInOneToThree)
{
    EXPECT_EQ(CharVariation_Randomise(nullptr), 0);
    // Indexed by the bytes themselves, 1 to 3; row and column 0 stay unused.
    bool seen[4][4] = {};
    for (uint32_t seed = 0; seed < 200; ++seed) {
        CharVariation_Seed(seed * 7919u);
        AIGameVariation v{};
        int32_t last = CharVariation_Randomise(&v);
        ASSERT_GE(v.byteA, 1);
        ASSERT_LE(v.byteA, 3);
        ASSERT_GE(v.byteB, 1);
        ASSERT_LE(v.byteB, 3);
        ASSERT_NE(v.byteA, v.byteB);
        // The return value is the second byte, not a count or a flag.
        EXPECT_EQ(last, v.byteB);
        EXPECT_GE(v.valueA, -65536);
        EXPECT_LE(v.valueA, 65536);
        EXPECT_GE(v.valueB, -65536);
        EXPECT_LE(v.valueB, 65536);
        seen[v.byteA][v.byteB] = true;
    }
    int32_t pairs = 0;
    for (auto& row : seen)
        for (bool s : row)
            pairs += s;
    // Three choices for the first byte times two for the second.
    EXPECT_EQ(pairs, 6) << "every ordered pair of different bytes occurs";
    CharVariation_Seed(0);
}

} // namespace
