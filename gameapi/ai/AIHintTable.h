#pragma once

// The framework's table of named AI movement hints: the edge-flag names the
// editor offers for a link's flags.

#include <cstdint>

constexpr int32_t kAIHintCapacity = 32;
constexpr int32_t kAIHintNameRoom = 64;

struct AIHintRecord {
    char displayName[kAIHintNameRoom];
    char shortName[kAIHintNameRoom];
    uint32_t bits;
};

// Appends a hint; false when the table is full, a name is missing or has 64
// characters or more, or the bits are 0.
bool AIHint_Register(const char* displayName, const char* shortName, uint32_t bits);
int32_t AIHint_Count();
const AIHintRecord* AIHint_Get(int32_t index);
// Empties the table (tests).
void AIHint_Clear();
