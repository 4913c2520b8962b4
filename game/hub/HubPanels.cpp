#include "game/hub/HubPanels.h"

#include <cstdio>

HubYearSource gHubYearSource = {};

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
    if (!gHubYearSource.yearSlots || !gHubYearSource.yearSlots(year, slots))
        return 0;
    int32_t done = 0;
    for (int16_t level : slots)
        if (level >= 0 && gHubYearSource.storyComplete && gHubYearSource.storyComplete(level))
            ++done;
    return done == kHubYearSlots ? 1 : done == 0 ? 0 : -1;
}

int32_t Hub_GetNextYear()
{
    int32_t completed = 0;
    while (completed < kHubYears) {
        const int32_t c = Hub_GetYearCompletion(completed);
        if (c == -1)
            return -1;
        if (c != 1)
            break;
        ++completed;
    }
    return completed == kHubYears ? 0 : completed + 1;
}
