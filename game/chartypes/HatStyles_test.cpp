/*
 * Checks how HatStyles_Choose gives players' hats the style of the hat table's current entry, plus
 * a random offset where the entry has a range. The fixture fills four player slots with hats of
 * marker style 999 but counts three players, so an untouched hat shows. Slots, count and seed are
 * saved and put back, and the table is emptied.
 */
#include "game/chartypes/CharTypeSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameRandom.h"
#include "game/levels/LevelStart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class HatStylesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        savedCount_ = gPlayerCount;
        savedSeed_ = Game_GetRandomSeed();
        characters_.resize(4);
        for (size_t i = 0; i < characters_.size(); ++i) {
            hats_[i].style = 999;
            characters_[i].typeBlock.hat = &hats_[i];
            PlayerSlots[i] = &characters_[i];
        }
        gPlayerCount = 3;
    }
    void TearDown() override
    {
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gPlayerCount = savedCount_;
        Game_SetRandomSeed(savedSeed_);
        gHatTable = HatTable{};
    }
    void Choose() { HatStyles_Choose(); }

    std::vector<CharacterInstance> characters_;
    CharacterHat hats_[4];
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    int32_t savedCount_ = 0;
    uint32_t savedSeed_ = 0;
};

TEST_F(HatStylesTest, PlayersFromSlotOneUpToTheCountTakeTheCurrentEntrysStyle)
{
    const HatStyleEntry entries[] = {{10, 0}, {40, 0}, {70, 3}};
    gHatTable = {entries, 3, 1};
    // Slot 2 is within the count but has no hat, so the choice must pass over it.
    characters_[2].typeBlock.hat = nullptr;
    Choose();
    EXPECT_EQ(hats_[0].style, 999); // slot 0 keeps its own
    EXPECT_EQ(hats_[1].style, 40);
    EXPECT_EQ(hats_[3].style, 999); // beyond the player count

    // A random range r adds the draw divided by (65535 / r + 1): 0 to r - 1.
    gHatTable.current = 2;
    characters_[2].typeBlock.hat = &hats_[2];
    Game_SetRandomSeed(12345);
    // Repeats the generator's step by hand: seed 12345 gives 41382, then 51695, one draw per hat
    // in slot order.
    const uint32_t first = (12345u * 9421u + 1u) & 0xFFFFu;
    const uint32_t second = (first * 9421u + 1u) & 0xFFFFu;
    Choose();
    // For range 3 the divisor is 21846, so the draws add 1 and 2, giving styles 71 and 72.
    EXPECT_EQ(hats_[1].style, 70 + first / (65535u / 3u + 1u));
    EXPECT_EQ(hats_[2].style, 70 + second / (65535u / 3u + 1u));
    EXPECT_LT(hats_[2].style, 73);
}

TEST_F(HatStylesTest, AnEmptyTableOrAnIndexOutsideItChangesNothing)
{
    const HatStyleEntry entries[] = {{10, 0}};
    // The last two tables hold one entry, so index 1 is just past the end and -1 just below the
    // start.
    for (const HatTable& t : {HatTable{}, HatTable{entries, 1, 1}, HatTable{entries, 1, -1}}) {
        gHatTable = t;
        Choose();
        EXPECT_EQ(hats_[1].style, 999);
    }
}

} // namespace
