/*
 * Draws the top level of the menu stack, either directly or after selecting the framework's render
 * stage. A draw sets up the level's pen, hands the level to the menu's registered callback, then
 * adds the help line and, once the fade is far enough along, the prompts.
 */
#include "gameapi/framework/FrameworkScreens.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/ryframewords.h"

void FrameworkThing_DrawScreen(int32_t paused)
{
    RyRenderStage.current = kFrameworkScreenRenderStage;
    Menu_Draw(paused);
}

void Menu_Draw(int32_t argument)
{
    MenuStack& stack = gMenuSystem.stack;
    if (stack.current < 0 || stack.current >= kMenuStackLevels || Framework_HasPendingItems()) return;
    MenuState& top = stack.levels[stack.current];
    if (top.menuIndex == kMenuNone || top.menuIndex >= gMenuSystem.count) return;
    const MenuRegistration& r = gMenuSystem.registrations[top.menuIndex];
    // Set only past the checks above, so a menu that cannot be drawn does not turn input on.
    gMenuInput.active = 1;
    top.entry = top.limits[1];
    top.pen[0] = 1.0f;
    top.pen[1] = 0.0f;
    // Half the rows' total height, which centres them on zero: limits of 0 and 3 with a spacing of
    // 20 give 30 here and -30 in pen[2].
    top.pen[5] = float(top.limits[3] - top.limits[1]) * MenuText_LineSpacing(top) * 0.5f;
    top.pen[2] = -top.pen[5];
    top.drawArgument = argument;
    if (r.draw) r.draw(&top);
    Menu_DrawHelpLine();
    if (gMenuInput.fade >= kMenuPromptThreshold) {
        const uint32_t* c = gMenuSystem.drawColour;
        Menu_DrawPrompts(r.acceptPrompt, r.backPrompt, 0, 1, uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]),
                         Menu_PromptAlpha(gMenuInput.fade));
    }
}
