/*
 * Registers a factory that builds level-select map displays in place in a caller's buffer.
 */
#include "game/displays/LevelSelectMapDisplay.h"

#include "game/displays/DisplaySteps.h"
#include "game/support/PermBuffer.h"

#include <new>

InteractiveDisplay* LevelSelectMap_CreateDisplay(uint8_t** cursor, uint8_t* const* end)
{
    // Placement is rounded up to 16 only, so a stricter type could be misaligned.
    static_assert(alignof(LevelSelectMapDisplay) <= 16);
    void* block = Game_BumpAlloc(cursor, end, sizeof(LevelSelectMapDisplay));
    return block ? new (block) LevelSelectMapDisplay : nullptr;
}

void InteractiveDisplays_RegisterLevelSelectMap()
{
    InteractiveDisplays_RegisterType("LevelSelectMap", "LSM", LevelSelectMap_CreateDisplay);
}
