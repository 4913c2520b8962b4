#include "game/displays/DisplaySteps.h"

#include "game/displays/InteractiveDisplay.h"
#include "game/displays/InteractiveDisplayManager.h"

// Leaving the level lets go of every display of it still holding the
// camera and the pads.
void DoorDisplays_Stop()
{
    InteractiveDisplayManager& m = theInteractiveDisplayManager;
    if (!m.levelDisplays)
        return;
    for (uint32_t i = 0; i < m.levelCount; ++i)
        if (InteractiveDisplay* d = m.levelDisplays[i]; d && d->IsEngaged())
            d->SetEngaged(false);
}
