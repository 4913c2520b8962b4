#include "game/front-end/ControllerPage.h"
#include "gameapi/framework/MenuStack.h"

#include "game/front-end/MenuPages.h"
#include "game/controls/ControlsOverlay.h"
#include "game/controls/PadJoin.h"

void ControllerPage_Enter()
{
    gMenuPages.menuSound = kSoundAccept;
    ControlsOverlay_Open(kControllerPromptMode, -1, -1, 0);
}

// The joining pad's answer (a port chosen) is the pad join's to take; with
// no port chosen a finished prompt closes the page.
void ControllerPage_Update(float frameTime)
{
    const bool portChosen = gPadJoin.pendingPort != kNoJoinPort;
    const int32_t result = GamePads_ControllerMenuUpdate(frameTime);
    if (!portChosen && result == kControllerResultNone)
        Menu_Pop();
}

void ControllerPage_Draw() { ControlsOverlay_Draw(); }
