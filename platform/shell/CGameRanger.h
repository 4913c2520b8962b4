#pragma once

#include "host/cf/MacTypes.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CArgumentList.h"

// The network game an outside game launcher arranged, read from the
// launcher's command-line options.
class CGameRanger {
public:
    CGameRanger() = default;
    virtual ~CGameRanger() = default;

    // Copies the program's arguments for the launcher options; the shell
    // calls it before it rebuilds the command line. Without a snapshot the
    // first question takes one. A new snapshot forgets the cached answers.
    static void SnapshotArguments();
    static void SnapshotArguments(const CArgumentList& arguments);

    UInt16 GetPort() const;          // "-grport", cut to 16 bits
    CString GetHostAddress() const;  // "-grip"
    CString GetPlayerName() const;   // "-grname"
    CString GetGameTitle() const;    // "-grtitle", or the default title
    SInt32 GetMaxPlayers() const;    // "-grmaxplayers", 5 when 0 or absent
    // "-grclient" and "-grhost" present; decided once and kept.
    bool IsClient() const;
    bool IsHost() const;
    bool IsLaunchedByLauncher() const;

    static const CString& GetDefaultGameTitle();
};
