#include "game/displays/DisplaySteps.h"

#include "platform/foundation/system/Pending.h"

void InteractiveDisplays_Update() { PENDING("InteractiveDisplays_Update"); }
void InteractiveDisplays_InitPerm() { PENDING("InteractiveDisplays_InitPerm"); }
void InteractiveDisplays_RegisterLevelSelectMap() { PENDING("InteractiveDisplays_RegisterLevelSelectMap"); }
void DoorDisplays_Stop() { PENDING("DoorDisplays_Stop"); }
