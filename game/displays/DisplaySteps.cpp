/*
 * Passes the game core's display steps on to the one interactive display manager, filling in the
 * frame time, the definition path and the permanent buffer from the game's globals. Types have to
 * be registered before the permanent initialisation, which creates the displays of the definition
 * file by type. The display clear is the one step that makes a choice of its own.
 */
#include "game/displays/DisplaySteps.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/progress/GameData.h"
#include "game/basics/PermBuffer.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/gui/PlayEngine.h"

void InteractiveDisplays_Update() { theInteractiveDisplayManager.Update(gGameDataTimes.frameTime); }
void InteractiveDisplays_LevelLoad(WorldInfo* world) { theInteractiveDisplayManager.LevelLoad(world); }
void InteractiveDisplays_LevelStart(WorldInfo* world) { theInteractiveDisplayManager.LevelStarted(world); }
void InteractiveDisplays_LevelUnload(WorldInfo* world) { theInteractiveDisplayManager.LevelUnload(world); }
void InteractiveDisplays_HandleDrawEvent(int32_t event) { theInteractiveDisplayManager.HandleDrawEvent(event); }
void InteractiveDisplays_UpdateCamera(float* eye, float* target) { theInteractiveDisplayManager.UpdateCamera(eye, target); }
void InteractiveDisplays_InitPerm()
{
    theInteractiveDisplayManager.InitializePerm(kDisplayDefinitionPath, PermBuffer_Cursor(), PermBuffer_End());
}

void InteractiveDisplays_RegisterType(const char* typeName, const char* shortName, InteractiveDisplayFactory factory)
{
    theInteractiveDisplayManager.RegisterType(typeName, shortName, factory);
}

void Display_ClearOrRefresh()
{
    // The level is tested for null first, since a null level would otherwise equal a gTitlesLevel
    // that is still null and refresh the front end.
    if (gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level == gTitlesLevel)
        FrontEnd_RefreshStep();
    else
        PlayEngine::ClearDisplay(-1);
}
