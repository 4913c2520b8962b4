// Owner: K1
#include "gameapi/LevelContainerManager.h"

#include "platform/foundation/system/Pending.h"

// Passes its name to PENDING and leaves the manager untouched.
void LevelContainer_CreateGlobalSystems(LevelContainerManager* manager)
{
    (void)manager;
    PENDING("LevelContainer_CreateGlobalSystems");
}
