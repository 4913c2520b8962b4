/*
 * Stores the two boss pointers in the display and marks it shown.
 */
#include "game/hud/BossHud.h"

BossHudDisplay gBossHud;

void BossHud_Show(BossHudDisplay* display, CharacterInstance* boss1, CharacterInstance* boss2)
{
    if (!display)
        return;
    display->boss1 = boss1;
    display->boss2 = boss2;
    display->shown = 1;
}
