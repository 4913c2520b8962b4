#include "game/progress/GameProgress.h"

#include "game/levels/DovanHandlerTables.h"
#include "game/progress/ProgressStore.h"

void GameProgress_CreateInterface()
{
    // One interface per process: the game object is made once, and the store
    // keeps the pointer for the whole run.
    static Dovan_KuboProgressInterface dovan;
    for (int32_t year = 2; year <= 4; ++year)
        dovan.yearHubWords[year - 2] = &gDovanAreaWords[kDovanHubArea + year - 1];
    gProgressInterface = &dovan;
}
