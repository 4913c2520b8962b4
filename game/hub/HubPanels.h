#pragma once

// The hub panels' small rules: a counter's text, the exit labels by the
// area, and the story years' completion for the status screen and the
// level-select map's year buttons.

#include <cstdint>

constexpr int32_t kHubYears = 4;
constexpr int32_t kHubYearSlots = 6;

// "have/total"; a total of 1 shows the tick glyph "$" or "X".
void Hub_CounterText(char* out, int32_t size, int32_t have, int32_t total);

// A counter of the hub panels: its text in the counter colour and the
// collectable icon spinning above it.
constexpr float kHubCounterIconRise = 0.13f;
constexpr float kHubCounterIconScale = 0.25f;
constexpr float kHubIconTurnSeconds = 4.0f;
constexpr float kHubRingTurnSeconds = 15.0f;
constexpr float kHubIconTiltUnits = 1820.0f;
// The HUD icon objects a counter or a panel may show.
enum HubIcon : int32_t {
    kHubIconCollectable, // the collectable icon, above counters by default
    kHubIconAlternate,   // the alternate collectable icon (with its rings)
    kHubIconSecond,      // the second collectable's icon
    kHubIconGoldBrick,   // global special 222
    kHubIconBacking,     // the backing behind a character icon
};
constexpr int32_t kHubGoldBrickSpecial = 222;
constexpr float kHubLineFactor = 1.7f;
// A text line through the box printer, centred at (x, y): scales x, y (and z = y), colour, alpha
// 0..128, and the box printer's line factor (the box's width).
void HubPanel_Print(const char* text, float x, float y, float scaleX, float scaleY, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t alpha, float lineFactor);
// One of the world's HUD icon objects (HubIcon); yaw and tilt in 16-bit angle units.
void HubPanel_DrawIcon(int32_t icon, float x, float y, float scale, int32_t yaw, int32_t tilt, float alpha);
// The clock the hub's panels turn and pulse by: the framework's total time in seconds.
float HubPanel_Clock();
extern float gHubCounterScale;     // multiplies the counter text's x scale 0.5
extern uint8_t gHubAlternateIcon; // set before a counter call; the call clears it
extern int32_t gHubCounterIcon;   // the next counter's icon (HubIcon); the call resets it
void HubPanel_DrawCounter(int32_t have, int32_t total, float x, float y, float fade);
// The hub and exit label ids by the current area's flags (either out may be null).
void Hub_GetExitTextIds(uint32_t areaFlags, const char** hub, const char** exit);
// 1 every slot complete, 0 none (or no table), -1 part.
int32_t Hub_GetYearCompletion(int32_t year);
// 1..4 the next year to play, 0 all done, -1 the first unfinished year is partly done.
int32_t Hub_GetNextYear();
