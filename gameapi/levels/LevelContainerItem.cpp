#include "gameapi/levels/LevelContainerItem.h"

#include "platform/foundation/system/Pending.h"

void LevelContainerItem_Update(LevelContainerItem* item, float time)
{
    (void)item;
    (void)time;
    PENDING("LevelContainerItem_Update");
}
