#include "Tevra/Source/DirectPlay/LobbyLaunch.h"

#include "platform/foundation/system/Pending.h"

void SetLobbyLaunchRecord(const LobbyLaunchRecord&)
{
    PENDING("SetLobbyLaunchRecord");
}
