/*
 * Walks a table of names and stores each one's character-list index through the row's pointer; a
 * lookup that fails or does not fit 16 bits leaves 0xFFFF, overwriting any earlier id.
 */
#include "game/levels/LevelCharacterIds.h"

#include "game/chartypes/CharList.h"
#include "game/levels/BossFights.h"
#include "game/levels/YearOneScripts.h"
#include "game/levels/YearTwoScripts.h"

// The names are this game's data names.
const LevelCharacterIdRow kLevelCharacterIds[] = {
    {"DovanGirl", &gHeroGirlForm},
    {"DovanFriendGirl", &gFriendGirlForm},
    {"FamilyDaughter", &gFamilyDaughter},
    {"Fireball", &gFireballType},
    {nullptr, nullptr},
};

void LevelCharacterIds_Bind()
{
    for (const LevelCharacterIdRow* r = kLevelCharacterIds; r->name; ++r) {
        const int32_t id = CharList_FindByName(r->name);
        *r->id = id >= 0 && id < 0xFFFF ? uint16_t(id) : uint16_t(0xFFFF);
    }
}
