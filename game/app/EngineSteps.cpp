#include "game/app/EngineSteps.h"

#include "game/basics/GameMaths.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DynamicLights.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/rycore/ryprofile.h"

// The framework's frame (GameFramework::RunFrame) begins the engine frame
// before the game thing's update and does the closing clock read and frame
// start right after it. Running them again from the play frame would run them
// twice a frame, so these steps keep their place in the order and leave the
// work to the framework.
void Engine_FrameStart() {}
// The frame timer's profile scope; the engine has no profiler here.
void Profile_StartFrameTimer() { RyProfileStart(); }
void Engine_EndOfFrame() {}

// The global scene is the things scene the permanent load hands the framework;
// it is no scene slot, so the framework's slot updates never reach it (nor
// does a level change give it back: it lives in the permanent data).
void PlayFrame_GlobalSceneUpdate()
{
    if (RyGScene* scene = Framework_GetThingsScene())
        RySceneUpdate(scene, Game_FrameTime);
}

// The framework's table of menu state records is the menu stack.
void StateRecordTable_Reset() { Menu_ResetStack(); }

void SystemMenuFlow_Open()
{
    if (gAPIMenuFlow)
        gAPIMenuFlow->RequestPage(0);
}

RyGScene* gSaveIconScene = nullptr;

void QuickFont_SetCoordinateMode3() { RyQFntSetMode(3); }

void DynamicLights_Init() { DynamicLights_CreatePoolAt(PermBuffer_Cursor(), *PermBuffer_End(), 64); }

RyGScene* PermScene_Load(const char* path, const char* name, int32_t* slot)
{
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t* end = *PermBuffer_End();
    if (slot)
        *slot = -1;
    RyGScene* scene = *cursor && end ? RySceneLoad(cursor, end, path) : nullptr;
    if (!scene)
        return nullptr;
    SceneAddRequest add;
    add.name = name;
    add.path = path;
    add.scene = reinterpret_cast<RYSCENE*>(scene);
    const int32_t added = SceneTable_AddScene(&gLevelEditor, &add);
    if (slot)
        *slot = added;
    return scene;
}
void SaveIcon_LoadScene() { gSaveIconScene = PermScene_Load("stuff\\save_icon.gsc", "Save_Icon", nullptr); }
