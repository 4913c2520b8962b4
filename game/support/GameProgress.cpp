/*
 * Hands its own name to PENDING and touches no game state itself.
 */
#include "game/support/GameProgress.h"

#include "platform/foundation/system/Pending.h"

void GameProgress_CreateInterface() { PENDING("GameProgress_CreateInterface"); }
