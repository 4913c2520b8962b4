#pragma once

#include "host/cf/MacTypes.h"
#include "platform/foundation/strings/CString.h"

// The network game a launcher arranged, as the lobby receives it.
struct LobbyLaunchRecord {
    UInt8 isHost = 0;
    SInt32 maxPlayers = 0;
    CString gameTitle;
    CString secondName; // left empty by the shell
    CString playerName;
    CString hostAddress;
    UInt16 port = 0;
};

// Stores the launcher's game details for the lobby.
void SetLobbyLaunchRecord(const LobbyLaunchRecord& record);
