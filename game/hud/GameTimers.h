#pragma once

// The game's fourteen per-frame timers, the HUD slide and blink, the two wave
// and approach values, and the six frame phases the character update reads.

#include "game/app/GameTimer.h"

#include <cstdint>

struct WorldInfo;

struct GameTimerSet {
    GameTimer play;
    GameTimer unpaused[3]; // the unpaused timers 2 to 4
    GameTimer player[5];   // player timers 1 to 5
    GameTimer free;
    GameTimer levelClock;
    GameTimer areaChallenge;
    GameTimer pause;
    GameTimer hud;
};
extern GameTimerSet gGameTimers;

struct GameHudTiming {
    float showTimer = 0.0f; // the panel slides in while above 0
    float slide = 0.0f;     // 0 hidden .. 1 shown
    int32_t hudFreeArea = -1;
    uint32_t stateWord = 0; // bit 0: fully slid in
    int32_t blink = 0;
    float wave1 = 0.0f, wave2 = 0.0f;
    float fade = 0.0f;
    float follow = 0.0f, followTarget = 0.0f;
};
extern GameHudTiming gGameHud;

constexpr float kLevelClockCap = 36000.0f;
constexpr uint32_t kLevelFlagPlayerTimers = 0x2u, kLevelFlagLevelClock = 0x2000u;
constexpr uint8_t kAreaFlagChallengeClock = 0x10u;

// What one frame's update reads of the game's state.
struct GameTimerConditions {
    int32_t paused = 0;
    int32_t pauseScreen = 0;
    int32_t cutsceneLock = 0;
    int32_t stillScreen = 0;
    int32_t playerPresent = 0; // the first or second player slot holds a character
    int32_t systemMenuActive = 0;
    int32_t systemMenuState = 0;
    uint32_t levelFlags = 0;
    int32_t hasArea = 0;
    int32_t areaId = -1;
    uint8_t areaFlags = 0;
    int32_t currentSelection = -1;
    int32_t challengeState = 0;
    int32_t fadeSwitch = 0;
};


// What this frame's update reads: the framework's pause, the pause screen,
// the cutscene, the still screen, the player slots, the system menu, the
// level's and area's flags and the challenge state.
void GameTimers_GatherConditions(const WorldInfo* world, GameTimerConditions* out);

// One frame of every timer by dt under the given conditions.
void GameTimers_Step(const GameTimerConditions* conditions, float dt, float* accumulator);
// The world update's call, under the conditions of the moment.
void GameTimers_Update(const WorldInfo* world, float* accumulator);
// sin(720 degrees x (fraction mod 0.5)): two cycles a second of a timer's fraction.
float GameTimers_Wave(float fraction);
// Every timer and the HUD timing back to the start values.
void GameTimers_Reset();

struct FramePhases {
    int8_t delay = 0;
    uint8_t started = 0;
    uint8_t phase2 = 0, phase3 = 0, phase4a = 0, phase4b = 0;
};
extern FramePhases gFramePhases;
extern int32_t gFramePhasesEnabled;
void FramePhases_Reset();
void FramePhases_Update();
