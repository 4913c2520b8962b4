/*
 * Raises the global framework's quit flag, or does nothing without one.
 */
#include "gameapi/framework/GameFrameworkQuit.h"

#include "gameapi/framework/GameFramework.h"

void GameFrameworkSetQuitFlag()
{
    if (gGameFramework)
        gGameFramework->quit = 1;
}
