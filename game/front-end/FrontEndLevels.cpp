/*
 * Fills the callback slots of the levels that show a screen, so that the level code reaches the
 * status, credits and title screens through the level records. The status and credits levels are
 * looked up by name first; one pass over the table then sorts each level into hub, title, status
 * or untouched. The lookup has to come first because the pass compares against gStatusLevel.
 */
#include "game/front-end/FrontEndLevels.h"

#include "game/front-end/Credits.h"
#include "game/front-end/TitleLevels.h"
#include "game/hub/HubLevels.h"
#include "game/hud/StatusScreenRun.h"
#include "game/hud/TitleLogo.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelRuleHooks.h"

LevelRecord* gStatusLevel = nullptr;

namespace {

constexpr uint32_t kLevelShowsStatus = 1u << 10;

void StatusEnter(WorldInfo*) { StatusScreen_Enter(); }
void StatusUpdate(WorldInfo*) { StatusScreen_Update(); }
void StatusDraw(WorldInfo*) { StatusScreen_Draw(); }
void CreditsLoad(WorldInfo* world)
{
    // Credits_Load gets the address of the world's buffer cursor, so it can move the cursor on as
    // it takes space before bufferEnd.
    if (world)
        Credits_Load(world, &world->bufferCursor, world->bufferEnd);
}
void CreditsDraw(WorldInfo*) { Credits_Draw(); }
void CreditsUpdate(WorldInfo* world) { Credits_Update(world); }
void PicturesDraw(WorldInfo*) { CreditsPictures_Draw(); }
void TitleDraw(WorldInfo*) { TitleLogo_DrawOverlay(); }
constexpr uint32_t kLevelStartsGame = 1u << 29;

void ShowStatus(LevelRecord* level)
{
    level->callbacks[kSlotStart] = StatusEnter;
    level->callbacks[kSlotPlayUpdate] = StatusUpdate;
    level->callbacks[kSlotDrawHud] = StatusDraw;
}

} // namespace

void FrontEnd_InstallLevelHooks()
{
    Hub_ResolveLevels();
    gStatusLevel = Level_FindByName("status", nullptr);
    if (gStatusLevel) {
        ShowStatus(gStatusLevel);
        // Flags 0xA become 0x400: bit 10 goes in, bits 1 and 3 go out. Levels that already carry
        // bit 10 under another name keep their bits 1 and 3.
        gStatusLevel->flags = (gStatusLevel->flags | kLevelShowsStatus) & ~((1u << 1) | (1u << 3));
    }
    gCreditsLevel = Level_FindByName("credits", nullptr);
    if (gCreditsLevel) {
        gCreditsLevel->callbacks[kSlotInit] = CreditsLoad;
        gCreditsLevel->callbacks[kSlotDrawHud] = CreditsDraw;
        gCreditsLevel->callbacks[kSlotStart] = Credits_OnLevelStarted;
        gCreditsLevel->callbacks[kSlotLateUpdate] = CreditsUpdate;
        gCreditsLevel->callbacks[kSlotEarlyUpdate] = PicturesDraw;
        gCreditsLevel->callbacks[kSlotExit] = Credits_OnFrame;
    }
    // Reached after the lookups, so the status and credits pointers are refreshed even without a
    // table.
    if (!gLevels)
        return;
    for (int32_t i = 0; i < gLevelCount; ++i) {
        LevelRecord* level = &gLevels[i];
        // Tested before the hub branch, so a hub can be the starting level too; if several levels
        // carry the bit, the last one wins.
        if (level->flags & kLevelStartsGame)
            gCurrentLevelIndex = level->index;
        if (level->flags & kLevelHub) {
            Hub_InstallLevelHooks(level);
            continue;
        }
        const bool status = level == gStatusLevel;
        // Status goes before title: a level with both bits gets the status screen and keeps bit 1
        // here.
        if (!(level->flags & kLevelShowsStatus) && !status &&
            ((level->flags & kLevelTitles) || level == gTitlesLevel)) {
            level->callbacks[kSlotStart] = Title_OnLevelStarted;
            level->callbacks[kSlotLateUpdate] = Title_Update;
            level->callbacks[kSlotDrawHud] = TitleDraw;
            level->flags &= ~(1u << 1);
        } else if ((level->flags & kLevelShowsStatus) || status) {
            level->callbacks[kSlotBeginPlay] = DemoScreen_OnWorldReset;
            ShowStatus(level);
        }
    }
}
