#include "game/displays/DisplayFrameSteps.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "game/basics/GameMaths.h"
#include "game/hud/GamePanel.h"
#include "gameapi/gui/GUIThing.h"

namespace {

LevelSelectMap* Board()
{
    return static_cast<LevelSelectMap*>(theInteractiveDisplayManager.FindByType("LevelSelectMap", 0));
}

} // namespace

// The board follows the frame's engagement (the menus it shares the pads
// with may have opened or closed).
void LevelSelectMap_Step()
{
    if (LevelSelectMap* board = Board())
        board->UpdateEngagement();
}

// The GUI's frame takes the game's frame time.
void Gui_FrameStep()
{
    if (GameGUIThing* gui = GameGUIThing::Instance())
        gui->frameDelta = Game_FrameTime;
}

// The player panels take the players' colours for the frame.
void Gui_PlayerPanelStep()
{
    for (GamePanel* panel : gGamePanels)
        if (panel)
            panel->ReadPlayerColours();
}
