#include "gameapi/GameFrameworkQuit.h"

#include "platform/foundation/system/Pending.h"

void GameFrameworkSetQuitFlag()
{
    PENDING("GameFrameworkSetQuitFlag");
}
