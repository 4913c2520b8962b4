#include "game/displays/DisplaySteps.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/progress/GameData.h"
#include "game/basics/PermBuffer.h"

void InteractiveDisplays_Update() { theInteractiveDisplayManager.Update(gGameDataTimes.frameTime); }
void InteractiveDisplays_LevelLoad(WorldInfo* world) { theInteractiveDisplayManager.LevelLoad(world); }
void InteractiveDisplays_LevelStart(WorldInfo* world) { theInteractiveDisplayManager.LevelStarted(world); }
void InteractiveDisplays_LevelUnload(WorldInfo* world) { theInteractiveDisplayManager.LevelUnload(world); }
void InteractiveDisplays_HandleDrawEvent(int32_t event) { theInteractiveDisplayManager.HandleDrawEvent(event); }
void InteractiveDisplays_UpdateCamera(float* eye, float* target) { theInteractiveDisplayManager.UpdateCamera(eye, target); }
void InteractiveDisplays_InitPerm()
{
    // Hooks a test or the game set stay; the rest reach the real neighbours.
    const DisplayServices real = DisplayServices_Defaults();
    DisplayServices& s = gDisplayServices;
    auto fill = [](auto& hook, auto value) {
        if (!hook)
            hook = value;
    };
    fill(s.sceneObjectCount, real.sceneObjectCount);
    fill(s.sceneObjectName, real.sceneObjectName);
    fill(s.findSpecial, real.findSpecial);
    fill(s.updateGeometry, real.updateGeometry);
    fill(s.objectBox, real.objectBox);
    fill(s.objectMatrix, real.objectMatrix);
    fill(s.releaseWorldTextures, real.releaseWorldTextures);
    fill(s.beginDraw, real.beginDraw);
    fill(s.endDraw, real.endDraw);
    theInteractiveDisplayManager.InitializePerm(kDisplayDefinitionPath, PermBuffer_Cursor(), PermBuffer_End());
}

void InteractiveDisplays_RegisterType(const char* typeName, const char* shortName, InteractiveDisplayFactory factory)
{
    theInteractiveDisplayManager.RegisterType(typeName, shortName, factory);
}
