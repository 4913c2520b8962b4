#pragma once

#include "host/cf/MacTypes.h"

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

// The keys of the settings store the shell writes besides the game's own.
inline constexpr const char* kDirect3DConfigKey = "Software\\Tevra\\Direct3D\\Config";
inline constexpr const char* kDirectDrawConfigKey = "Software\\Tevra\\DirectDraw\\Config";
inline constexpr const char* kPellumConfigKey = "Software\\Pellum\\Config";

// The Setup value the software-update framework reads its feed address from.
inline constexpr const char* kUpdateFeedSetting = "UpdateFeedURL";
