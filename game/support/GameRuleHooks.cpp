/*
 * Both routines hand their own names to PENDING; the config argument is not read.
 */
#include "game/support/GameRuleHooks.h"

#include "platform/foundation/system/Pending.h"

void Game_InstallRuleHooks(cKuboApiConfig* config)
{
    (void)config;
    PENDING("Game_InstallRuleHooks");
}

void Game_SetUpRules() { PENDING("Game_SetUpRules"); }
