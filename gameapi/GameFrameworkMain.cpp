#include "gameapi/GameFramework.h"

int RunGameFramework(int argc, char** argv)
{
    // The game's framework object sets the global pointer when it is built;
    // without one the plain framework runs.
    if (!gGameFramework) {
        static GameFramework* plain = new GameFramework;
        (void)plain;
    }
    return gGameFramework->Run(argc, argv);
}
