/*
 * Sets the global framework's quit flag, and does nothing while no framework exists.
 */
#include "gameapi/GameFrameworkQuit.h"

#include "gameapi/GameFramework.h"

void GameFrameworkSetQuitFlag()
{
    if (gGameFramework)
        gGameFramework->quit = 1;
}
