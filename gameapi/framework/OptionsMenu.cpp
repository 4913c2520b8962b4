/*
 * Drives the menu that asks whether a newly applied display should stay. Entering it arms a
 * threshold and a short hold in gOptionsMenu; the frame callback tests the choice and the menu's
 * time against them, and the draw callback derives the seconds left from the same threshold. Both
 * ways out go through OptionsMenu_CloseTop, but only the revert refills gOptionsBlock and the
 * snapshot. OptionsMenu_Register has to run before menu 1002 is pushed with these callbacks.
 */
#include "gameapi/framework/OptionsMenu.h"

#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/framework/OptionsSnapshot.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/ryvideomodes.h"

OptionsBlock gOptionsBlock;
OptionsMenuGlobals gOptionsMenu;

namespace {

// The platform's hook for an emptied stack does nothing here.
void MenuStackEmptied(int32_t) {}

void CloseWithoutApply()
{
    // Set before closing, because OptionsMenu_CloseTop clears the selection words only when this
    // is not -1.
    gOptionsMenu.pendingSelection = gOptionsMenu.selection;
    if (Menu_Depth() > 0)
        OptionsMenu_CloseTop();
}

// The display goes back to the settings before the last apply, and the
// menus' pending choices are taken from the engine again.
void Apply()
{
    // The revert must come first, since the steps below read back the settings it restores.
    RyDisplayRevert(&RyVideo);
    Options_TakeSnapshot(&gOptionsMenuSnapshot);
    RyDisplaySettings& s = ryDisplaySettings;
    RyDisplaySettings_Refresh(&s);
    OptionsBlock& o = gOptionsBlock;
    o.width = s.width;
    o.height = s.height;
    o.mode = s.mode;
    for (int i = 0; i < 5; ++i)
        o.switches[i] = s.switches[i];
    o.option = s.option;
    o.word = s.word;
    o.moreSwitches[0] = s.moreSwitches[0];
    o.moreSwitches[1] = s.moreSwitches[1];
    o.brightness = s.brightness;
    // The stored value is ten times the one set: 15.0 sets 1.5.
    RySetBrightness(s.brightness / 10.0f, 0);

    gOptionsMenu.pendingSelection = gOptionsMenu.selection;
    if (Menu_Depth() > 0)
        OptionsMenu_CloseTop();
    FrameworkGUIObject_SetShown(GUI_FindDrawObject("OptionsMenu"), true);
}

} // namespace

void OptionsMenu_CloseTop()
{
    if (Menu_Depth() == 0)
        return;
    Menu_Pop(); // initialises the revealed menu again
    if (gOptionsMenu.pendingSelection != -1)
        for (int32_t& w : gOptionsMenu.selectionWords)
            w = 0;
    if (Menu_Depth() == 0)
        MenuStackEmptied(-1);
}

void OptionsMenu_Frame(MenuState* state)
{
    if (!state)
        return;
    // Each hold frame zeroes the time and moves the choice to item 1, so the wait cannot run out.
    // A confirmation during the hold therefore reverts.
    if (gOptionsMenu.applyCountdown > 0) {
        --gOptionsMenu.applyCountdown;
        state->menuTime = 0.0f;
        state->counter = 1;
    }
    bool now = false;
    if (state->counter == 0) {
        if (state->confirmation) {
            CloseWithoutApply();
            return;
        }
    } else if (state->counter == 1 && state->confirmation) {
        now = true;
    }
    // Reaching the threshold exactly is enough. Counters other than 0 and 1 ignore a confirmation
    // and leave only by time.
    if (!now && state->menuTime < gOptionsMenu.applyThreshold)
        return;
    Apply();
}

void OptionsMenu_EnterKeepOrRevert(MenuState* state)
{
    gOptionsMenu.applyThreshold = kKeepOrRevertSeconds;
    gOptionsMenu.applyCountdown = kKeepOrRevertHoldFrames;
    if (state)
        state->counter = 1;
}

void OptionsMenu_DrawKeepOrRevert(MenuState* state)
{
    if (!state)
        return;
    Menu_DrawEntry(state, GUIText_LookupText("PCSTRING_USECURRENTSETTINGS"), 255);
    // At 12.4 of 15 seconds, 2.6 are left; the cast gives 2 and the line shows 3s.
    char line[256];
    RyStrFormat(line, "%s (%ds)", GUIText_LookupText("PCSTRING_REVERT"),
                int32_t(gOptionsMenu.applyThreshold - state->menuTime) + 1);
    Menu_DrawEntry(state, line, 255);
}

void OptionsMenu_Register()
{
    // Only these five fields are replaced; the slot's saved items stay as they were.
    MenuRegistration& r = gMenuSystem.registrations[2];
    r.id = 1002;
    r.enter = &OptionsMenu_EnterKeepOrRevert;
    r.draw = &OptionsMenu_DrawKeepOrRevert;
    r.frame = &OptionsMenu_Frame;
    r.leave = &GUI_OptionsMenuExit;
}
