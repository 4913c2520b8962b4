#include "game/app/GameIdTables.h"

// The extras descriptor numbers game code tests; slot 0 is the adaptive-difficulty extra.
const int32_t kExtrasSlotTableValues[kExtrasSlotTableSize] = {
    65, 69, 71, 57, 58, 76, 31, 25, 77, 78, 79, 80,
    81, 82, 83, 84, 85, 86, 87,
};
