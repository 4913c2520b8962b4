#pragma once

// Small engine accessors and utilities that game code calls instead of
// touching engine globals.

#include "ry2api/ry3d/ryrenderstate.h"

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

// A counted engine resource, reached through a handle word that holds it.
struct RyResource {
    int32_t count;
    int32_t state; // 2: to be freed
    uint32_t frameStamp;
    uintptr_t data;
};
constexpr int32_t RY_RES_TO_FREE = 2;
// The frame of the last reset that recently-used tests count from.
extern uint32_t RyResResetFrame;
// Drops one reference (the last marks the resource to be freed) and clears
// the handle; a count of 0 leaves both as they are.
void RyResRelease(RyResource** handle);
// The same without testing the count; 1.
int RyResReleaseAlways(RyResource** handle);
// Stamps the resource with the frame counter; its data word.
uintptr_t RyResTouch(RyResource** handle);
// 1 when stamped after the last reset and less than three frames ago.
int RyResRecentlyUsed(const RyResource* resource);

// Four rows of four floats scaled (added) component by component.
void RyVec4RowsScale(float rows[4][4], const float v[4]);
void RyVec4RowsAdd(float rows[4][4], const float v[4]);
// Fills count x 16 bytes.
void RyMemSet16(void* destination, uint8_t byte, uint32_t count);
// Sets bit 0 of the flag word, or clears the whole word when flag is 0.
void RySetObjectFlag(uint32_t* flagWord, int flag);
// The frame time in seconds.
float RyGetFrameTime();
void RyEmptyStub();

// A framework mode record: six words and a set flag.
struct RyModeRecord {
    intptr_t words[6];
    uint8_t set;
};
void RyModeRecordReset(RyModeRecord* record);
void RyModeRecordSet(RyModeRecord* record, const intptr_t words[6]);

// The engine words game code sets through the accessors below; the render,
// animation and frame code read them here.
struct RyAccessorWords {
    uint32_t flagWord;
    int16_t shortWord;
    int32_t word;
    int32_t worldValue; // the per-frame world value
    int32_t wordC;
    float floatA;
    int32_t loading;
    uint8_t savedByte, savedByteBackup;
    int32_t swapA, swapB;
    uint32_t frameFlag;
    int32_t frameWord;
    uint8_t frameByte;
    uint8_t frameReadByte; // the byte the framework frame reads
    int32_t renderListWord;
    uint8_t renderListByte;
    uint8_t renderDirty[4];
    void (*animCallback)();
    int32_t animSampleParams[3];
    uint8_t animFlagByte;
    int32_t animWord;
    int32_t qfntWord;
};
extern RyAccessorWords RyWords;

void RySetFlagWord(uint8_t value);
void RySetShortWord(int16_t value);
void RySetWord(int32_t value);
void RySetWordB(int32_t value);
void RySetWordC(int32_t value);
void RySetFloatA(float value);
float RyGetFloatA();
int32_t RySetLoadingWord(int32_t value);
void RySaveByte();
void RyRestoreByte();
int32_t RySwapWordA(int32_t value);
int32_t RySwapWordB(int32_t value);
void RySetFrameFlag();
void RySetFrameWord(int32_t value);
void RySetFrameByte(uint8_t value);
uint8_t RyGetFrameByte();
// Stores the word and clears the byte beside it.
void RyRenderSetListWord(int32_t value);
// Sets the render byte and three bytes beside it to 0xFF; 1.
int RyRenderMarkDirty();
void RyAnimSetCallback(void (*callback)());
void RyAnimSetSampleParams(int32_t a, int32_t b, int32_t c);
uint8_t RyAnimSetFlagByte(uint8_t value);
void RyAnimSetWord(int32_t value);
void RyQFntSetWord(int32_t value);

// The render core's option and mode bytes under the names game code uses:
// A sets the option byte, B the byte RyRenderGetOptionByte returns; the mode
// mask makes RyRenderGetModeByte return 0.
inline void RyRenderSetOptionByteA(uint8_t value) { RyRenderSetOptionByte(value); }
inline void RyRenderSetOptionByteB(uint8_t value) { RyRenderSetOptionSource(value); }
inline void RyRenderSetModeMask(uint8_t value) { RyRenderSetModeOff(value); }
