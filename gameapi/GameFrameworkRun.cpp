/*
 * Defines the framework's run and start-up entry points; each passes its own name to PENDING, and
 * the run returns 0.
 */
#include "gameapi/GameFrameworkRun.h"

#include "platform/foundation/system/Pending.h"

int GameFramework_Run(GameFramework* framework, int argc, char** argv)
{
    (void)framework;
    (void)argc;
    (void)argv;
    PENDING("GameFramework_Run");
    return 0;
}

void GameFramework_StartUp(GameFramework* framework)
{
    (void)framework;
    PENDING("GameFramework_StartUp");
}
