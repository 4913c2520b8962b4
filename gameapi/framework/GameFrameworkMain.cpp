#include "gameapi/framework/GameFramework.h"

int RunGameFramework(int argc, char** argv)
{
    // The global framework is built at load; it is gone only after it was destroyed.
    if (!gGameFramework)
        return 0;
    return gGameFramework->Run(argc, argv);
}
