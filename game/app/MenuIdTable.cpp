#include "game/app/GameIdTables.h"

// The menu ids the pause, challenge, hub, builder and camera code push.
const int32_t kMenuIdTableValues[kMenuIdTableSize] = {
    0, 1, 2, 3, 4, 5, 6, 7, 32, 24, 21, 23,
    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
};
