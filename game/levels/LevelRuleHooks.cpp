#include "game/levels/LevelRuleHooks.h"

#include "game/levels/GameWorld.h"
#include "game/hud/StatusScreenRun.h"
#include "game/levels/LevelSelection.h"
#include "game/characters/AbilityRules.h"
#include "game/front-end/SpellWheel.h"
#include "game/pickups/CrestIcons.h"
#include "game/shop/ShopRules.h"
#include "game/actions/Targets.h"
#include "game/actions/WandLight.h"
#include "ry2api/rycore/rymemorymanager.h"

LevelRuleServices gLevelRules;

void Level_OnAreaEntered(WorldInfo* world)
{
    const int32_t area = gCurrentAreaIndex;
    if (area < 0 || area == gLastArea || !gAreas || area >= gAreaCount)
        return;
    if (gAreas[area].flags & kAreaHub)
        Abilities_ApplyYearRules(world);
}

void Level_OnStarted(WorldInfo* world)
{
    LevelRuleServices& s = gLevelRules;
    TargetLists_Create(kTargetListCount, kTargetListCapacity);
    gShopRules.lesson = -1;
    // The year rules give the shop's characters their spells too.
    Abilities_ApplyYearRules(world);
    // A new level may change which spells each type may use: the shop's spells on top of the
    // year rules, then both players' wheels.
    SpellWheel_Create();
    Spells_RefreshAllowed();
    SpellWheel_Rebuild(nullptr);
    if (world && world->level && gTitlesLevel && world->level == gTitlesLevel)
        Titles_Start(world);
    // No spell-wheel state is given beyond its pointer: none is made.
    s.spellWheelOpen = 0;
}

void Level_OnEnding(void*, WorldInfo*)
{
    LevelRuleServices& s = gLevelRules;
    TargetLists_Free();
    if (s.spellWheel) {
        RyMemFree(0, s.spellWheel);
        s.spellWheel = nullptr;
    }
}

void Level_OnEffectsLoaded() { WandLight_FindMuzzleEffect(); }

void StatusScreen_Update() { StatusHud_Update(); }

void StatusScreen_Draw() { StatusHud_Draw(nullptr); }
