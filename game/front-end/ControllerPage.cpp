#include "game/front-end/ControllerPage.h"

#include "game/front-end/MenuPages.h"
#include "ry2api/rycore/rypad.h"

ControllerPageServices gControllerPageServices = [] {
    ControllerPageServices s{};
    s.assignPad = RyPadAssign;
    return s;
}();

namespace {
const ControllerPageServices& S() { return gControllerPageServices; }
} // namespace

void ControllerPage_Enter()
{
    gMenuPages.menuSound = kSoundAccept;
    if (S().openPrompt)
        S().openPrompt(kControllerPromptMode);
}

void ControllerPage_Update(float frameTime)
{
    const int32_t result = S().updatePrompt ? S().updatePrompt(frameTime) : kControllerResultNone;
    const int32_t port = S().chosenPort ? S().chosenPort() : -1;
    if (port >= 0) {
        if (result != kControllerResultAssign && result != kControllerResultClear)
            return;
        if (result == kControllerResultAssign) {
            if (S().setMenuPort)
                S().setMenuPort(port);
        } else if (S().assignPad) {
            S().assignPad(port, -1);
        }
        if (S().clearChosenPort)
            S().clearChosenPort();
        if (S().resume)
            S().resume();
    } else if (result == kControllerResultNone && gMenuPageServices.pop) {
        gMenuPageServices.pop();
    }
}

void ControllerPage_Draw()
{
    if (S().drawPrompt)
        S().drawPrompt();
}
