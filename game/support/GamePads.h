#pragma once

// The game's pad slots: per controller port (and spare ones characters hold) the engine pad record
// read, the buttons held and pressed this frame and the eight-way directions of both sticks.

#include <cstdint>

struct RyPadRecord;

struct PadTimers {
    int32_t word1 = 0;
    float timer1 = 0.0f;
    int32_t word2 = 0;
    float timer2 = 0.0f;
    uint32_t frames = 0;
};

struct GamePadState {
    RyPadRecord* enginePad = nullptr;
    uint32_t held = 0;
    uint32_t pressed = 0;
    uint32_t leftDirections = 0;
    uint32_t leftNew = 0;
    uint32_t leftPrevious = 0;
    uint32_t rightDirections = 0;
    uint32_t rightNew = 0;
    uint32_t rightPrevious = 0;
    uint8_t active = 0;
    uint8_t stickMode = 0; // 1: the wide spin limit
    uint16_t stickAngle = 0;
    float stickMagnitude = 0.0f;
    float viewDirection = 0.0f;
    float viewStrength = 0.0f;
    PadTimers timers;
    float previousMagnitude = 0.0f;
    float handOverFloat = 0.0f;
    uint16_t previousAngle = 0;
    uint16_t flags = 0; // bit 0 allocated, bit 3 cleared on hand-over
};
using GamePadSlot = GamePadState;

constexpr int32_t kGamePadSlots = 64;
constexpr uint16_t kPadSlotAllocated = 0x1;
constexpr uint16_t kPadSlotHandOverBit = 0x8;

// Direction bits (the engine pad words' d-pad layout).
constexpr uint32_t kPadUp = 0x1000;
constexpr uint32_t kPadRight = 0x2000;
constexpr uint32_t kPadDown = 0x4000;
constexpr uint32_t kPadLeft = 0x8000;

// The button mask words the game tests, from word 1; word 19 follows the menu-accept choice.
constexpr int32_t kPadMaskWords = 21;
extern uint32_t gPadMasks[kPadMaskWords];

extern GamePadState* gGamePads;

// Takes the 64 slots from the cursor (aligned to 16), zero-filled; port 0's slot reads engine pad 0.
// False, nothing taken, when they do not fit.
bool GamePads_InitFrom(uint8_t** cursor, uint8_t* end);
// The first free slot, now allocated; null when all 64 are taken.
GamePadState* GamePad_AllocSlot();
inline GamePadState* GamePadState_Alloc() { return GamePad_AllocSlot(); }
// Copies the slot across; the source keeps no buttons, stick strength or hand-over bit.
void GamePad_HandOver(GamePadState* from, GamePadState* to);
// The eight-way mask of one stick's bytes (0..255, 127.5 centre, y growing downwards).
uint32_t GamePad_StickMask(uint8_t x, uint8_t y);
// Sets a stick's directions, the new ones and the previous ones.
void GamePad_SetDirections(uint32_t mask, uint32_t* directions, uint32_t* fresh, uint32_t* previous);
// 1 when the stick has just been pushed or released or has turned by more than 45 degrees.
int32_t GamePad_StickChanged(const GamePadState* slot);
inline int32_t GamePadState_DirectionChanged(const GamePadState* slot) { return GamePad_StickChanged(slot); }
void PadTimers_Reset(PadTimers* timers);
void PadTimers_Update(PadTimers* timers);
// Back to no slots (tests).
void GamePads_Clear();
