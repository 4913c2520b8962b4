/*
 * Forwards page loads and the "DontDraw" lookup to the GUI thing; without one, both give null, so
 * a repeated lookup also clears an old pointer.
 */
#include "game/front-end/GameGui.h"

#include "game/app/NeighbourSteps.h"
#include "gameapi/gui/GUIThing.h"

GUIDrawObject* gGuiDontDrawGroup = nullptr;

PageCollection* GameGui_LoadPageCollection(const char* path)
{
    GameGUIThing* gui = GameGUIThing::Instance();
    if (!gui || !path)
        return nullptr;
    return gui->LoadGUIFile(path, false, false);
}

void GuiSceneGroup_LookUpDontDraw()
{
    GameGUIThing* gui = GameGUIThing::Instance();
    gGuiDontDrawGroup = gui ? gui->FindDrawObject("DontDraw") : nullptr;
}
