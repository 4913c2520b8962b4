#pragma once

// The code entry page: six characters picked from a 36-character alphabet;
// a matching code unlocks an extra or a collected character, or allows
// cutscene skipping, and the page shows what it unlocked for five seconds.

#include <cstdint>

struct MenuState;

constexpr int32_t kCodeLength = 6;
constexpr int32_t kCodeAlphabetSize = 36;
// "A..Z0..9", shared with the shop's codes counter (defined with it).
extern const char kCodeAlphabet[kCodeAlphabetSize + 1];
// The built-in code that switches cutscene skipping on.
extern const char kCutSkipCode[kCodeLength + 1];
constexpr int32_t kCodeEntryPage = 6;
constexpr int32_t kCodeEntryTitleText = 109;
constexpr float kCodeResultTime = 5.0f;

struct CodeEntryState {
    int8_t slots[kCodeLength] = {0, 1, 2, 27, 28, 29}; // "ABC123"
    int32_t cursor = 0;
    const char* result = nullptr;
    float resultTimer = 0.0f;
};
extern CodeEntryState gCodeEntry;

// One frame of the page's presses; only the first set one counts, in this order.
struct CodeEntryInput {
    bool accept = false;
    bool back = false;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};

// 1 when the code was accepted (the text to show through result, when given).
int32_t CodeEntry_Check(const char* code, const char** result);
void CodeEntry_Init(MenuState* state);
void CodeEntry_Update(MenuState* state);
void CodeEntry_Draw(MenuState* state);
// The six characters the slots show, zero-ended.
void CodeEntry_Text(char out[kCodeLength + 1]);
