#include "game/items/ItemsInstall.h"

#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/levels/SpecialNames.h"
#include "gameapi/effects/objects/part/EffectParts.h"

namespace {
// A character leaving the game or changing type gives back every item, each going home.
void RemoveAllItems(CharacterInstance* c) { Character_RemoveItems(c, 1, 1, 1, 0, 0); }
} // namespace

void Items_InstallServices()
{
    ItemTypeLookups& l = gItemTypeLookups;
    l.animAction = CharAnim_FindActionByName;
    l.stringIndex = StringTable8_Find;
    l.groundEffect = EffectNameList_FindIndex;
    l.character = CharList_FindByName;

    gCharacterServices.removeItems = RemoveAllItems;
    gCharacterServices.releaseItems = RemoveAllItems;
}
