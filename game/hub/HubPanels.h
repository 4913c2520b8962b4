#pragma once

// The hub panels' small rules: a counter's text, the exit labels by the
// area, and the story years' completion for the status screen and the
// level-select map's year buttons.

#include <cstdint>

constexpr int32_t kHubYears = 4;
constexpr int32_t kHubYearSlots = 6;

struct HubYearSource {
    // The level slots of a year (-1 none); false when the year has no table.
    bool (*yearSlots)(int32_t year, int16_t out[kHubYearSlots]);
    // Whether the level's area has its story completed.
    bool (*storyComplete)(int16_t level);
};
extern HubYearSource gHubYearSource;

// "have/total"; a total of 1 shows the tick glyph "$" or "X".
void Hub_CounterText(char* out, int32_t size, int32_t have, int32_t total);
// The hub and exit label ids by the current area's flags (either out may be null).
void Hub_GetExitTextIds(uint32_t areaFlags, const char** hub, const char** exit);
// 1 every slot complete, 0 none (or no table), -1 part.
int32_t Hub_GetYearCompletion(int32_t year);
// 1..4 the next year to play, 0 all done, -1 the first unfinished year is partly done.
int32_t Hub_GetNextYear();
