#include "game/displays/DisplaySteps.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/support/GameData.h"
#include "game/support/PermBuffer.h"

void InteractiveDisplays_Update() { theInteractiveDisplayManager.Update(gGameDataTimes.frameTime); }
void InteractiveDisplays_InitPerm()
{
    theInteractiveDisplayManager.InitializePerm(kDisplayDefinitionPath, PermBuffer_Cursor(), PermBuffer_End());
}

void InteractiveDisplays_RegisterType(const char* typeName, const char* shortName, InteractiveDisplayFactory factory)
{
    theInteractiveDisplayManager.RegisterType(typeName, shortName, factory);
}
