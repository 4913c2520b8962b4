/*
 * Steps one animated item by calling its callback, when it has one.
 */
#include "gameapi/levels/LevelContainerItem.h"

void LevelContainerItem_Update(LevelContainerItem* item, float time)
{
    if (item && item->update)
        item->update(item, time);
}
