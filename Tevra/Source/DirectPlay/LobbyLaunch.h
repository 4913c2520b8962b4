#pragma once

#include "host/cf/MacTypes.h"
#include "platform/foundation/strings/CString.h"

// The network game a launcher arranged: filled by the shell when a game
// launcher started the game, read by the lobby.
struct TvrLaunchInfo {
    UInt8 isHost = 0;
    SInt32 maxPlayers = 0;
    CString gameTitle;
    CString secondName; // left empty by the shell
    CString playerName;
    CString hostAddress; // dotted IP text
    UInt16 port = 0;
};
using LobbyLaunchRecord = TvrLaunchInfo;

// The one launch record of the process; the texts are copied.
void SetLobbyLaunchRecord(const TvrLaunchInfo& record);
TvrLaunchInfo GetLobbyLaunchRecord();
// Its storage, apart from the setter (the shell's tests record the setter).
TvrLaunchInfo& TvrLaunchRecord();
