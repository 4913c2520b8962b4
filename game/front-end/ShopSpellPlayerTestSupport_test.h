// The first player slot's character of a type whose spells come from the
// shop, alone in the character list, with the spell wheel made; the list, the
// slot and the wheel are as before once it goes.
#pragma once

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/SpellWheel.h"
#include "game/shop/ShopRules.h"

namespace game::test {

struct ShopSpellPlayer {
    CharacterParams params;
    CharListEntry entry;
    CharacterInstance player;
    CharListEntry* const keptList = gCharList;
    const int32_t keptCount = gCharListCount;
    CharacterInstance* const keptPlayer = PlayerSlots[0];

    explicit ShopSpellPlayer(uint64_t abilities = 0)
    {
        params.ruleFlags = kRuleShopSpells;
        params.abilities[0] = abilities;
        entry.params = &params;
        gCharList = &entry;
        gCharListCount = 1;
        player.entry = &entry;
        player.typeId = 0;
        player.playerIndex = 0;
        PlayerSlots[0] = &player;
        SpellWheel_Create();
    }
    ~ShopSpellPlayer()
    {
        SpellWheel_Destroy();
        PlayerSlots[0] = keptPlayer;
        gCharList = keptList;
        gCharListCount = keptCount;
    }
    ShopSpellPlayer(const ShopSpellPlayer&) = delete;
    ShopSpellPlayer& operator=(const ShopSpellPlayer&) = delete;
};

} // namespace game::test
