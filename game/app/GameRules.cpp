/*
 * Holds the game-wide settings and restores them by assigning fresh structs, so the header's
 * member initialisers alone decide the defaults.
 */
#include "game/app/GameRules.h"

FightSettings gFightSettings;
ShootingSettings gShootingSettings;
TargetingSettings gTargetingSettings;
ItemSettings gItemSettings;
GameConfigValues gGameConfig;

void GameRules_ResetDefaults()
{
    gFightSettings = FightSettings{};
    gShootingSettings = ShootingSettings{};
    gTargetingSettings = TargetingSettings{};
    gItemSettings = ItemSettings{};
    gGameConfig = GameConfigValues{};
}
