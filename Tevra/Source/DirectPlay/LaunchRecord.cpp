/*
 * Keeps the process's single launch record in a function-local static.
 */
#include "Tevra/Source/DirectPlay/LobbyLaunch.h"

TvrLaunchInfo& TvrLaunchRecord()
{
    static TvrLaunchInfo record;
    return record;
}

TvrLaunchInfo GetLobbyLaunchRecord()
{
    return TvrLaunchRecord();
}
