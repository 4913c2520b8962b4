#include "game/support/LevelProgress.h"

#include "platform/foundation/system/Pending.h"

// The world record keeps no level progress slots yet, and the special, flow-box and animation
// progress objects the record holds are not built.
void LevelProgress_Reset(WorldInfo*, int32_t) { PENDING("LevelProgress_Reset"); }
