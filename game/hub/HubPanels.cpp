/*
 * Draws the hub's counters and works out how far the story years are done. A counter call takes
 * its icon choice from globals set just before it, resets them, then prints the text and draws the
 * icon through the small helpers here. Year completion runs from the map's entry table through the
 * level table to the area saves, and the search for the next year builds on that result.
 */
#include "game/hub/HubPanels.h"

#include "game/displays/LevelSelectMap.h"
#include "game/hud/Panel.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdio>

namespace {

// The level-select map's year table: the entries of the year from its first one, six at most.
bool MapYearSlots(int32_t year, int16_t out[kHubYearSlots])
{
    if (year < 0 || year >= kLevelMapYears || !gLevelMapYearStart[year])
        return false;
    const LevelMapEntry* end = gLevelMapEntries + kLevelMapEntries;
    const LevelMapEntry* e = gLevelMapYearStart[year];
    for (int32_t i = 0; i < kHubYearSlots; ++i) {
        // Bonus entries are passed over here, so they never use up one of the six slots.
        while (e < end && e->kind == kLevelMapBonus)
            ++e;
        // The parameter counts years from 0 but the entries count from 1. An entry of a later year
        // is not stepped over, so the remaining slots all become -1.
        out[i] = e < end && e->year == year + 1 ? e->levelIndex : int16_t(-1);
        if (e < end && e->year == year + 1)
            ++e;
    }
    return true;
}

bool LevelStoryComplete(int16_t level)
{
    // Area index 255 marks a level without an area, which has no save to ask.
    if (!gLevels || level < 0 || level >= gLevelCount || gLevels[level].areaIndex == 255)
        return false;
    return AreaSave_IsComplete(gLevels[level].areaIndex) != 0;
}

} // namespace

float gHubCounterScale = 1.0f;
uint8_t gHubAlternateIcon = 0;
int32_t gHubCounterIcon = kHubIconCollectable;

namespace {

// One turn every period seconds, in 16-bit angle units.
int32_t TurnAngle(float clock, float period)
{
    // With a period of 4, a clock of 5 leaves 1 second, a quarter of the period, which gives
    // 16384.
    return int32_t(std::fmod(clock, period) / period * 65536.0f);
}

} // namespace

void HubPanel_Print(const char* text, float x, float y, float scaleX, float scaleY, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t alpha, float lineFactor)
{
    GUIText_PrintBox(text, x, y, 1.0f, scaleX, scaleY, scaleY, 0, r, g, b, lineFactor, 0, nullptr, false, alpha, false);
}

// Of the HUD icon objects only the gold brick is a level special the panel
// can draw; the others are the world's icon data, which nothing loads yet.
void HubPanel_DrawIcon(int32_t icon, float x, float y, float scale, int32_t, int32_t, float alpha)
{
    if (icon == kHubIconGoldBrick)
        Panel_DrawThing(kHubGoldBrickSpecial, x, y, 1.0f, scale, alpha);
}

float HubPanel_Clock() { return gGameFramework ? gGameFramework->frame.totalTime : 0.0f; }

void HubPanel_DrawCounter(int32_t have, int32_t total, float x, float y, float fade)
{
    // Both globals are read before they are reset, so a choice lasts for exactly one counter.
    const bool alternate = gHubAlternateIcon != 0;
    const int32_t icon = alternate ? int32_t(kHubIconAlternate) : gHubCounterIcon;
    gHubAlternateIcon = 0;
    gHubCounterIcon = kHubIconCollectable;
    char text[32];
    Hub_CounterText(text, sizeof text, have, total);
    // Clamped before the cast so the byte cannot wrap; a fade of 0.5 gives 64.
    const uint8_t alpha = uint8_t(std::fmax(0.0f, std::fmin(fade, 1.0f)) * 128.0f);
    HubPanel_Print(text, x, y, 0.5f * gHubCounterScale, 0.5f, 255, 0, 127, alpha, kHubLineFactor);

    const float clock = HubPanel_Clock();
    const int32_t yaw = TurnAngle(clock, kHubIconTurnSeconds);
    const int32_t tilt = int32_t(RySin16(2 * yaw) * kHubIconTiltUnits);
    // The fade is eased through a quarter sine: 0.5 becomes 8192 units, a sine of about 0.707 and
    // a scale near 0.177.
    const float scale = RySin16(int32_t(fade * 16384.0f)) * kHubCounterIconScale;
    const float iconY = y + kHubCounterIconRise;
    HubPanel_DrawIcon(icon, x, iconY, scale, yaw, tilt, std::fmax(0.0f, std::fmin(fade, 1.0f)));
    // No ring objects are built: the alternate icon draws without its rings.
}

void Hub_CounterText(char* out, int32_t size, int32_t have, int32_t total)
{
    if (!out || size <= 0)
        return;
    if (total == 1)
        snprintf(out, static_cast<size_t>(size), "%s", have == 1 ? "$" : "X");
    else
        snprintf(out, static_cast<size_t>(size), "%i/%i", have, total);
}

void Hub_GetExitTextIds(uint32_t areaFlags, const char** hub, const char** exit)
{
    const char* h = "EXIT_HUB";
    const char* e = "EXIT_TO_HUB";
    // The 0x4000 bit is tested first, so it wins when both bits are set.
    if (areaFlags & 0x4000u) {
        h = "HERO_HUB";
        e = "HERO_EXIT_TO_HUB";
    } else if (areaFlags & 0x8000u) {
        h = "VILLAIN_HUB";
        e = "VILLAIN_EXIT_TO_HUB";
    }
    if (hub)
        *hub = h;
    if (exit)
        *exit = e;
}

int32_t Hub_GetYearCompletion(int32_t year)
{
    int16_t slots[kHubYearSlots];
    if (!MapYearSlots(year, slots))
        return 0;
    int32_t done = 0;
    for (int16_t level : slots)
        if (level >= 0 && LevelStoryComplete(level))
            ++done;
    // A slot without a level counts as not done, so 1 needs six complete levels.
    return done == kHubYearSlots ? 1 : done == 0 ? 0 : -1;
}

int32_t Hub_GetNextYear()
{
    int32_t completed = 0;
    while (completed < kHubYears) {
        const int32_t c = Hub_GetYearCompletion(completed);
        // With years at 1, 0, 1, 1 the loop stops after one and returns 2; a partly done year ends
        // the search at once.
        if (c == -1)
            return -1;
        if (c != 1)
            break;
        ++completed;
    }
    return completed == kHubYears ? 0 : completed + 1;
}
