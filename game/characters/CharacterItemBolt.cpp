#include "game/characters/CharacterItemBolt.h"

#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"

int32_t Character_ItemBolt(const CharacterInstance* c)
{
    const ItemSlot* held = c ? c->typeBlock.items.current : nullptr;
    const ItemType* type = held && held->item ? held->item->type : nullptr;
    // Only guns have their bolt type resolved; 255 is a name the level does not have.
    if (!type || !(type->abilities & kItemAbilityGun) || type->boltTypeIndex == 255)
        return -1;
    return type->boltTypeIndex;
}
