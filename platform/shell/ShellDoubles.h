#pragma once

#include "Tevra/Source/DirectPlay/LobbyLaunch.h"
#include "host/cf/MacTypes.h"
#include "platform/foundation/strings/CString.h"

#include <string>
#include <vector>

// What the shell's tests saw of the engine, the lobby, the movie player, the
// alerts and the shell's own steps whose subsystems are not built yet.
struct ShellDoubleState {
    std::vector<std::string> calls;      // in order
    std::vector<LobbyLaunchRecord> lobbyRecords;
    std::vector<SInt32> movieLanguages;
    std::vector<SInt16> alertTables;
    std::vector<std::string> moviesPlayed; // POSIX paths
    std::vector<Rect> movieTargets;        // the rectangle each was played over
    CString languageSetting;               // GetLanguageSetting's answer
    CString currentLanguageName;
    OSStatus updateCheckStatus = 0;
};

ShellDoubleState& ShellDoubles();
void ResetShellDoubles();
