#include "game/displays/DisplaySteps.h"

#include "game/displays/InteractiveDisplay.h"

#include "platform/foundation/system/Pending.h"

void InteractiveDisplays_Update() { PENDING("InteractiveDisplays_Update"); }
void InteractiveDisplays_InitPerm() { PENDING("InteractiveDisplays_InitPerm"); }

void InteractiveDisplays_RegisterType(const char* typeName, const char* shortName, InteractiveDisplayFactory factory)
{
    (void)typeName;
    (void)shortName;
    (void)factory;
    PENDING("InteractiveDisplays_RegisterType");
}
void DoorDisplays_Stop() { PENDING("DoorDisplays_Stop"); }
