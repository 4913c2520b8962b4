#include "game/front-end/AreaCharacters.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/chartypes/CharLoading.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelsTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class AreaCharactersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        area_ = AreaRecord{};
        gAreas = &area_;
        gAreaCount = 1;
        savedServices_ = gAreaCharacterServices;
        gAreaCharacterServices = AreaCharacterServices{};
    }
    void TearDown() override
    {
        LevelsTest_ClearCatalogues();
        gAreaCharacterServices = savedServices_;
        gAreaCharacters = AreaCharacterList{};
    }
    AreaCharacterServices savedServices_;
    // The players' types are in the collection (type 6 is not).
    chartypes::test::CollectedTypes collected_{2, 3, 4, 5, 7, 9};
    static std::vector<int> Ids()
    {
        std::vector<int> out;
        for (int32_t i = 0; i < gAreaCharacters.count; ++i)
            out.push_back(gAreaCharacters.entries[i].id);
        return out;
    }
    AreaRecord area_;
};

TEST_F(AreaCharactersTest, HubPlayersHeadTheFreePlayCharacters)
{
    area_.flags = kAreaVehicle | kAreaBonus; // a hub
    gAreaCharacterServices.freePlayUnlocked = [](int16_t* out, int32_t) {
        const int16_t ids[] = {30, 5, 31};
        for (int i = 0; i < 3; ++i)
            out[i] = ids[i];
        return 3;
    };
    static CharIdEntry list[] = {{40, 1, 0}, {5, 1, 0}, {kCharIdEnd, 0, 0}};
    area_.charLists[0] = list;
    // Character 40 brings 50 with it (the game's extra-model rules).
    static const CharIdItem brings[] = {{40, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const CharIdItem brought[] = {{50, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const ExtraModelRule rules[] = {{brings, -1, brought}, {nullptr, -1, nullptr}};
    const ExtraModelRule* const keptRules = gExtraModelRules;
    gExtraModelRules = rules;
    gAreaCharacterServices.recordByte = [](int16_t) { return uint8_t(4); }; // all playable in the hub
    AreaCharacters_Build(7, 5, 0);
    // Players (source 4) and the dependant first, then the story class in order.
    EXPECT_EQ(Ids(), (std::vector<int>{7, 5, 50, 30, 31, 40}));
    EXPECT_EQ(gAreaCharacters.entries[1].source, kCharSourcePlayer); // asked twice: the player's source
    EXPECT_EQ(gAreaCharacters.entries[6].id, -1);
    EXPECT_EQ(gPlayerCharacterTable[0], 7);
    EXPECT_EQ(gPlayerCharacterTable[1], 5);
    gAreaCharacterServices.recordByte = nullptr; // without the free-play flag player 2 falls back
    AreaCharacters_Build(7, 5, 0);
    EXPECT_EQ(gPlayerCharacterTable[1], 7);
    gExtraModelRules = keptRules;
}

// In a free-roam area that is no hub, player 2 takes player 1's character
// when its own is marked not playable in free play (type flag 0x20).
TEST_F(AreaCharactersTest, AFreeRoamAreasSecondPlayerFallsBackFromACharacterNotInFreePlay)
{
    area_.flags = kAreaVehicle;
    CharListEntry chars[5];
    chars[4].kindFlags = 0x20;
    gCharList = chars;
    gCharListCount = 5;
    AreaCharacters_Build(3, 2, 0);
    EXPECT_EQ(gPlayerCharacterTable[1], 2);
    AreaCharacters_Build(3, 4, 0);
    EXPECT_EQ(gPlayerCharacterTable[1], 3);
    // A type the collection does not hold is not available: player 2 falls back too.
    AreaCharacters_Build(3, 6, 0);
    EXPECT_EQ(gPlayerCharacterTable[1], 3);
}

TEST_F(AreaCharactersTest, OrderCollectionsAndCapacity)
{
    // Slot 0 plays character 3, slot 1 is empty.
    CharacterInstance* const kept[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance slot0;
    slot0.typeId = 3;
    PlayerSlots[0] = &slot0;
    PlayerSlots[1] = nullptr;
    static CharIdEntry first[] = {{10, 1, kCharSourceLowPriority}, {11, 1, 0}, {12, 1, kCharSourceTop},
                                  {kCharIdEnd, 0, 0}};
    static CharIdEntry second[] = {{20, 1, 0}, {21, 1, 0x80}, {kCharIdEnd, 0, 0}};
    area_.charLists[0] = first;
    area_.charLists[1] = second;
    gAreaCharacterServices.recordByte = [](int16_t id) { return uint8_t(id == 20 || id == 21 ? 0x80 : 0); };
    gAreaCharacterServices.hasModelWords = [](int16_t id) { return id == 11; };
    gAreaCharacterServices.collectionBits = [](uint32_t out[2]) {
        out[0] = 1u << 2;
        out[1] = 1u << (56 - 32);
    };
    gAreaCharacterServices.collectionCharacter = [](int32_t bit) { return int16_t(bit == 2 ? 60 : 61); };
    gAreaCharacterServices.satisfiesBit = [](int16_t id, int32_t bit) { return id == 12 && bit == 56; };
    AreaCharacters_Build(-1, 9, 0);
    PlayerSlots[0] = kept[0];
    PlayerSlots[1] = kept[1];
    // Slot 0 plays 3; a hidden entry only with a negative source; one player: both slots 3.
    EXPECT_EQ(Ids(), (std::vector<int>{12, 3, 11, 60, 10, 21}));
    EXPECT_EQ(gAreaCharacters.entries[2].source, kCharSourceCollection); // a story character with models
    EXPECT_EQ(gPlayerCharacterTable[0], 3);
    EXPECT_EQ(gPlayerCharacterTable[1], 3);
    EXPECT_EQ(gPlayerCharacterTable[2], 21);
    EXPECT_EQ(gPlayerCharacterTable[3], -1);

    // The list holds 150; later requests are dropped, a listed one can still be raised.
    gAreaCharacters = AreaCharacterList{};
    for (int16_t id = 0; id < 160; ++id)
        AreaCharacters_Add(id, 1, 0);
    EXPECT_EQ(gAreaCharacters.count, kAreaCharacterCapacity);
    EXPECT_EQ(gAreaCharacters.entries[kAreaCharacterCapacity].id, -1);
    EXPECT_EQ(AreaCharacters_Add(3, 2, 4), 0);
    EXPECT_EQ(gAreaCharacters.entries[3].load, 2);
    EXPECT_EQ(gAreaCharacters.entries[3].source, 0);
}

} // namespace

// The list reads the players' real slots: a level built with no requested
// characters takes the characters the players play now.
TEST_F(AreaCharactersTest, ALevelAskingForNoCharactersTakesThePlayersSlots)
{
    auto first = std::make_unique<CharacterInstance>();
    auto second = std::make_unique<CharacterInstance>();
    first->typeId = 9;
    second->typeId = 4;
    CharacterInstance* saved[kMaxPlayers];
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        saved[i] = PlayerSlots[i];
    PlayerSlots[0] = first.get();
    PlayerSlots[1] = second.get();
    area_.flags = 0;
    AreaCharacters_Build(-1, -1, 0);
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = saved[i];
    EXPECT_EQ(Ids(), (std::vector<int>{9, 4}));
    EXPECT_EQ(gPlayerCharacterTable[0], 9);
    EXPECT_EQ(gPlayerCharacterTable[1], 4);
}
