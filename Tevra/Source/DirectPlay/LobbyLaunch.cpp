/*
 * Replaces the shared launch record by assigning over it whole.
 */
#include "Tevra/Source/DirectPlay/LobbyLaunch.h"

void SetLobbyLaunchRecord(const TvrLaunchInfo& record)
{
    TvrLaunchRecord() = record;
}
