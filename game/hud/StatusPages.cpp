/*
 * Holds the game's status page table and hands it to the status engine. StatusScreen_Register is
 * the entry: it installs the page handlers into the table, then stores the table pointer and
 * configuration in globals. The two begin hooks reset page data and a record word ahead of a run.
 */
#include "game/hud/StatusPages.h"

#include "game/hud/HudSteps.h"
#include "game/hud/StatusScreenRun.h"
#include "game/hud/StatusPageSteps.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelRuleHooks.h"

StatusPageData gStatusPageData;
StatusPage* gStatusPageTable = nullptr;
StatusConfig gStatusConfig;

namespace {

constexpr uint16_t kNoVariant = 0xFFFF;

// Sets three fields; whatever else StatusPage holds keeps its default until the handlers are
// installed.
StatusPage Row(int32_t id, uint16_t variant, const char* page)
{
    StatusPage p;
    p.id = id;
    p.variant = variant;
    p.guiPage = page;
    return p;
}

} // namespace

// The page handlers are the pages' own work, installed as the pages are built.
StatusPage gGameStatusPages[kStatusPageCount + 1] = {
    Row(37, kNoVariant, "status_02"), Row(13, kNoVariant, "status_01"), Row(38, 3, "status_03"),
    Row(39, 4, "status_04"),          Row(18, 5, "status_05"),          Row(3, 6, "status_06"),
    Row(1, 7, "status_07"),           Row(2, 8, "status_08"),           Row(19, 3, "status_09"),
    Row(14, 4, "status_01"),          Row(35, 5, "status_02"),          Row(9, 6, "status_03"),
    Row(9, 7, "status_04"),           Row(10, 8, "status_05"),          Row(11, kNoVariant, nullptr),
    Row(12, kNoVariant, nullptr),     Row(-1, kNoVariant, nullptr),
};

// The table is kept by pointer and the configuration by copy, so the table must outlive its use by
// the screen.
void StatusScreen_Configure(StatusPage* table, const StatusConfig& config)
{
    gStatusPageTable = table;
    gStatusConfig = config;
}

StatusConfig StatusPages_GameConfig()
{
    StatusConfig c;
    c.pageData = &gStatusPageData;
    c.advanceDelay = 2.0f;
    return c;
}

int32_t StatusPages_Begin(void* data)
{
    // Null data skips the reset and still lets the begin go on.
    auto* d = static_cast<StatusPageData*>(data);
    if (d) {
        d->beginWords[0] = d->beginWords[1] = 0;
        d->beginValue = -1.0f;
        d->fades[0] = d->fades[1] = 192;
    }
    return 0; // the begin goes on
}

void StatusPages_PreBegin(int32_t* record)
{
    if (record)
        record[0] = 0;
}

void StatusScreen_Register()
{
    StatusPages_InstallHandlers(gGameStatusPages);
    StatusScreen_Configure(gGameStatusPages, StatusPages_GameConfig());
}
