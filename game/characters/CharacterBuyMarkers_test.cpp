/*
 * Checks the for-sale bit on five characters placed straight into the pool globals, one for each
 * outcome, then after an unlock and under another game id. The pool pointer, the count and the id
 * are put back at the end.
 */
#include "game/characters/CharacterBuyMarkers.h"

#include "game/app/GameIdentity.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BuyMarkers : public CollectionFixture {};

TEST_F(BuyMarkers, BuyMarkersShowPricedCharactersNotYetAvailable)
{
    // Only the troll line has a price, 10; the cases below use it as type 3 and the unpriced mage
    // as type 2.
    Load("collect hero story\ncollect mage\ncollect troll buy_in_shop 10\n");
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    const int32_t savedId = GameId_Index;
    CharacterInstance* const savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    GameId_Index = 1;

    std::vector<CharacterInstance> chars(5);
    constexpr uint32_t kOther = 0x40000; // a bit of the word the marker must leave alone
    chars[0].typeId = 3;                 // priced, locked: for sale
    chars[0].playerState = kOther;
    chars[1].typeId = 3;                 // a player's: never for sale
    chars[1].stateFlags = kCharPlayerControlled;
    chars[1].playerState = kPlayerStatePurchasable;
    chars[2].typeId = 2;                 // no price
    chars[2].playerState = kPlayerStatePurchasable;
    chars[3].typeId = 4;                 // not in the collection: left as it is
    chars[3].playerState = kPlayerStatePurchasable;
    // An invalid type starts with a clear word and must end with one.
    chars[4].typeId = -1;
    gCharacterInstances = chars.data();
    gCharacterCount = 5;

    Characters_UpdateBuyMarkers();
    // The marker is added to the word, not written over it: 0x40000 becomes 0x40200.
    EXPECT_EQ(chars[0].playerState, kOther | kPlayerStatePurchasable);
    EXPECT_EQ(chars[1].playerState, 0u);
    EXPECT_EQ(chars[2].playerState, 0u);
    EXPECT_EQ(chars[3].playerState, kPlayerStatePurchasable);
    EXPECT_EQ(chars[4].playerState, 0u);

    // Bought: the marker goes.
    CharType_Unlock(3);
    Characters_UpdateBuyMarkers();
    EXPECT_EQ(chars[0].playerState, kOther);

    // Another game's players are treated as anyone else.
    bytes[3] = 0;
    // With the id at 0 the player exemption no longer applies, so chars[1], of the priced type 3,
    // goes from 0 to 0x200.
    GameId_Index = 0;
    Character_UpdateBuyMarker(&chars[1]);
    EXPECT_EQ(chars[1].playerState, kPlayerStatePurchasable);
    // Null must simply return.
    Character_UpdateBuyMarker(nullptr);

    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
    GameId_Index = savedId;
}

} // namespace
