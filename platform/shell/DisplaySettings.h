#pragma once

#include "host/cf/MacTypes.h"
#include "platform/media/display/DisplayManager.h"

// The display settings the options dialog, the display code and the engine
// share; each field has its value name (plus a suffix) in the settings store.
struct DisplaySettings {
    bool useDesktopResolution = false; // "UseDesktopRes"
    bool useDesktopDepth = false;      // "UseDesktopDepth"
    SInt32 width = 0;                  // "ScreenW"
    SInt32 height = 0;                 // "ScreenH"
    SInt32 depth = 0;                  // "ScreenD", bits per pixel
    SInt32 refreshRate = 0;            // "ScreenR"
    SInt32 fsaaLevel = 0;              // "FSAALevel", under the Direct3D key
};

// The entries of the 'spst' string list the display manager names modes with.
inline constexpr int16_t kDisplayModeTextIndices[7] = {45, 46, 47, 48, 49, 50, 51};

// The display mode the settings ask for, all but its refresh word, whose
// coding is the caller's.
inline DisplayModeSpec RequestedModeOf(const DisplaySettings& settings)
{
    DisplayModeSpec mode;
    mode.useCurrentSize = settings.useDesktopResolution ? 1 : 0;
    mode.useCurrentDepth = settings.useDesktopDepth ? 1 : 0;
    mode.width = UInt32(settings.width);
    mode.height = UInt32(settings.height);
    mode.depth = UInt32(settings.depth);
    return mode;
}

// Settles the stored screen size on one a display can show. None stored, a
// negative one or one larger than every display gives the default size; one
// that no display lists gives the nearest listed size. Either change is
// logged and written to the settings under key. True when it changed.
bool SettleStoredMode(DisplaySettings& settings, SInt32 defaultWidth, SInt32 defaultHeight, const char* key);

// The keys of the settings store the shell writes besides the game's own.
inline constexpr const char* kDirect3DConfigKey = "Software\\Tevra\\Direct3D\\Config";
inline constexpr const char* kDirectDrawConfigKey = "Software\\Tevra\\DirectDraw\\Config";
inline constexpr const char* kPellumConfigKey = "Software\\Pellum\\Config";

// The Setup value the software-update framework reads its feed address from.
inline constexpr const char* kUpdateFeedSetting = "UpdateFeedURL";
