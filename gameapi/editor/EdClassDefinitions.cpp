#include "gameapi/editor/EdClassDefinitions.h"

#include "gameapi/gui/GUIStartup.h"
#include "platform/foundation/system/Pending.h"

void GameGUI_StartUp()
{
    GUI_CreateThing();
}

#define ED_PENDING_MANAGER(Name)                                                                             \
    EdClassManager* Name##_Create(LevelContainer* container)                                                  \
    {                                                                                                        \
        (void)container;                                                                                     \
        PENDING(#Name "_Create");                                                                            \
        return nullptr;                                                                                      \
    }

ED_PENDING_MANAGER(ParticlesManager)
ED_PENDING_MANAGER(PartsManager)
