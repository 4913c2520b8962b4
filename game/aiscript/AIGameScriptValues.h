#pragma once

// The game-wide set of integers scripts draw random values from.

#include <cstdint>

constexpr int32_t kAIGameNumberSetMax = 16;
struct AIGameNumberSet {
    int32_t values[kAIGameNumberSetMax] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t count = 0;
};
extern AIGameNumberSet gAIGameNumberSet;

// False when the set is full.
bool AIGame_NumberSetAdd(AIGameNumberSet* set, int32_t value);
// Removes the first equal value, moving the later ones down; false when none is equal.
bool AIGame_NumberSetRemove(AIGameNumberSet* set, int32_t value);
void AIGame_NumberSetClear(AIGameNumberSet* set);

// The text after the key, found anywhere in the word (case-insensitive); null without it.
const char* AIGame_AfterKey(const char* word, const char* key);
