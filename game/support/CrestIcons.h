#pragma once

// The collected crests: where a collected crest's icon flies to on screen,
// the pickup kinds that may appear, the token collect rule and the crest
// counter of the status panel.

#include <cstdint>

struct WorldInfo;

// The level status the collect rules write: crests A-D found in this level
// (bits 1-4) and the characters collected in it.
struct LevelStatus {
    uint32_t flags = 0;
    int16_t characters[16] = {};
    uint8_t count = 0;
};
extern LevelStatus gLevelStatus;

// The crest icons bound at load time (crest k's empty slot is the object after it).
constexpr int32_t kCrestEmblemObject = 353;
struct CrestServices {
    int32_t crestObjects[4] = {-1, -1, -1, -1};
    // The area history's current entry (-1 none).
    int32_t (*currentAreaHistory)() = nullptr;
    // Draws a scene object at screen (x, y, depth) with a uniform scale.
    void (*drawObject)(int32_t object, float x, float y, float depth, float scale) = nullptr;
    // Prints the overview's counter text.
    void (*print)(const char* text, float x, float y, float scale, const uint8_t colour[3], int32_t alpha) = nullptr;
    float hudTextScale = 1.0f;
    uint8_t debugTotals = 0; // the engine's debug switch: the overview's total is 24
    float spinSpeed = 0.0f;
    float clock = 0.0f; // the second game clock, for the empty slots' pulse
    // The token rule: the bonus boss level (a level-table slot), the unlocked
    // characters (one bit per id), the pending token (-1 none, 0 recorded in
    // the level) and the pending status page.
    int32_t bonusBossLevel = -1;
    uint8_t* unlockedCharacters = nullptr;
    int32_t unlockedBytes = 0;
    int32_t pendingToken = -1;
    int32_t pendingStatusPage = -1;
    void (*pushStatusScreen)() = nullptr;
};
extern CrestServices gCrests;

constexpr uint32_t kAreaTrueHero = 1u << 31;
constexpr uint32_t kAreaNotCounted = 0x2166;

// The screen slot (x, y, depth) of a crest kind 12-15; false for other kinds.
bool Crest_ScreenTarget(int32_t kind, float out[3]);
// Kinds 17 and 18 only while the area history has no current entry.
int32_t Pickup_KindAllowed(void* unused, int32_t kind);
// A collected character token: recorded in the level in a "truehero" area
// (or the bonus boss level), else unlocked at once and shown on the status page.
void TokenPickup_Collect(WorldInfo* world, int32_t character);
// The status panel's crest counter for one area, or the overview (area -1).
void Crest_DrawCounter(WorldInfo* world, int32_t areaIndex, float slide, float scale);
