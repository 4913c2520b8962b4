/*
 * Starts the GUI by having GUI_CreateThing make its thing.
 */
#include "gameapi/editor/EdClassDefinitions.h"

#include "gameapi/gui/GUIStartup.h"
#include "platform/foundation/system/Pending.h"

void GameGUI_StartUp()
{
    GUI_CreateThing();
}

