/*
 * Queues a world-text entry with equal start and end position and size, drawn by OverheadIcon_Draw
 * for the 16-bit object id.
 */
#include "game/characters/CharacterOverheadIcon.h"

#include "game/hud/WorldText.h"
#include "game/pickups/CrestIcons.h"

WorldTextEntry* Character_ShowOverheadIcon(const float position[3], int32_t object)
{
    WorldTextRequest r;
    r.position = r.endPosition = position;
    r.size = r.endSize = 0.1f;
    r.flags = kOverheadIconFlags;
    r.objectId = static_cast<int16_t>(object);
    r.draw = OverheadIcon_Draw;
    return WorldText_Add(&r);
}
