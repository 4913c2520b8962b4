#pragma once

// Small engine accessors and utilities that game code calls instead of
// touching engine globals.

#include <cstdint>

void RyLevelEffectSetA(float strength);
void RyLevelEffectSetB(float strength);
float RyLevelEffectGetA();
float RyLevelEffectGetB();

// The game's own button edges: pressed and released from the old and new mask.
struct RyInputButtonState {
    uint32_t buttons;
    uint32_t pressed;
    uint32_t released;
};
extern RyInputButtonState RyInputButtons;
void RyInputSetButtons(uint32_t mask);

// The second per-frame scratch area of 4096 words, taken from its top.
constexpr int32_t RY_SCRATCH_WORDS = 4096;
uint32_t* RyScratchAllocWords(int32_t words);
void RyScratchWordsReset();

struct RyThresholdTable {
    uint16_t count;
    const float* thresholds;
    const uint8_t* values;
};
// Moves the index forward past every threshold the time reached, else back
// below every threshold above the time; 1 when the index moved.
int RyThresholdTableStep(const RyThresholdTable* table, uint8_t* index, uint8_t* value, float time);

uint32_t RyHashCombine(uint32_t hash, uint32_t value);
// Copies source to destination with every case-insensitive occurrence of
// find replaced; the destination must hold the result.
void RyStrIReplace(char* destination, const char* source, const char* find, const char* replacement);

// The pad context's menu mode; a change restarts the input settle count.
void RyInputSetMode(uint8_t mode);
// Copies a slot's mapping to saved mapping index (direction non-zero, the
// slot becoming its owner) or back from it.
void RyInputCopyMapping(int32_t slot, int32_t direction, int32_t index);
