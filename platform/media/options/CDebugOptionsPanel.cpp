/*
 * Builds the debug panel's check boxes from one table and leaves reading and storing them to the
 * registry panel it derives from. Saving also passes the assertion alert setting on, so it takes
 * effect without reopening the panel.
 */
#include "platform/media/options/CDebugOptionsPanel.h"

#include "platform/foundation/system/TAssert.h"
#include "platform/media/options/OptionsSupport.h"

namespace {

// One row is one check box: the string list and index of its title, the key it is stored under and
// the value's name. Where applicationKey is false the value goes to the DirectDraw key, as with
// "BlankAllScreens".
struct DebugSwitch {
    SInt32 list;
    SInt32 index;
    bool applicationKey;
    const char* value;
};

constexpr DebugSwitch kSwitches[] = {
    {kStringsStartup, 24, true, "FullScreen"},
    {kStringsStartup, 89, true, "CenterWindow"},
    {kStringsDebug, 1, false, "BlankAllScreens"},
    {kStringsDebug, 2, false, "FadeOnFullScreen"},
    {kStringsDebug, 3, true, "RestoreResOnSuspend"},
    {kStringsDebug, 4, true, "RestoreMouseOnSuspend"},
    {kStringsDebug, 5, true, "ShowAssertAlerts"},
    {kStringsDebug, 6, true, "PauseOnSuspend"},
    {kStringsDebug, 7, true, "PauseTimersOnSuspend"},
    {kStringsDebug, 8, true, "PauseSoundOnSuspend"},
    {kStringsDebug, 9, true, "PauseMoviesOnSuspend"},
};

} // namespace

CDebugOptionsPanel::CDebugOptionsPanel(WindowRef window, const CRect& bounds)
    : CRegistryOptionsPanel(window, bounds, StartupText(23), 0, false, false)
{
    for (const DebugSwitch& entry : kSwitches)
        AddCheckBox(GetIndexedString(entry.list, entry.index),
                    entry.applicationKey ? OptionsSettingsKey() : kOptionsDirectDrawKey, entry.value, true, true,
                    false);
}

void CDebugOptionsPanel::ReadSettings()
{
    CRegistryOptionsPanel::ReadSettings();
}

bool CDebugOptionsPanel::WriteSettings()
{
    const bool relaunch = CRegistryOptionsPanel::WriteSettings();
    // Reads the value back, so it must follow the base class's write; before it, the old setting
    // would be applied. A missing value counts as true.
    TAssert::SetShowAlerts(ReadSettingBool(OptionsSettingsKey(), "ShowAssertAlerts", true));
    return relaunch;
}
