#pragma once

// Entering and leaving the in-game pause, and the timed challenge's
// read-out.

#include "game/app/GameTimer.h"

#include <cstdint>

class KuboGameThing;

struct PauseState {
    int32_t menuFlag = 0;
    int32_t pad = -1; // the pad that paused
    uint8_t renderPaused = 0;
    GameTimer timers[2];
    int32_t counter = 0;
};
extern PauseState gPause;

// Nothing while an interactive display is open; else the paused words, the
// music faded out and paused, the pause menu when asked, sound 75.
void Pause_Begin(int32_t ignored, int32_t pad, uint8_t pushMenu);
// The paused words cleared; the music back; sound 76 and the menus only when
// asked.
void Pause_End(int32_t ignored, int32_t playSound, int32_t restoreMenus);
// Frees the thing's pause record and clears the paused words.
void Pause_ClearState(KuboGameThing* thing);
// The same for the game thing (the level start's and end's step).
void Pause_ClearCurrent();

// The time a timed challenge has left: the limit less the timer, never below
// 0; shown only in the first 0.2 s of every 0.3 s of the play timer.
float Challenge_RemainingTime(float limit, float elapsed);
bool Challenge_TimeShown(float playTimer);

// The game-wide words the challenge screen's draw reads.
struct ChallengeScreenState {
    int32_t overlayWord = 0; // set: the screen draws nothing of its own, only the counter
    int32_t textSwitch = 0;  // outside the timed mode: the challenge text is shown
    int32_t brightText = 0;  // the text's alphas 255 and 63 instead of 191 and 31
    float counterPosition[2] = {};
    int32_t shownValue = 0; // the status record's shown value
};
extern ChallengeScreenState gChallengeScreen;


constexpr int32_t kChallengeText = 125;
constexpr int32_t kChallengeCounterTotal = 10;
// The challenge screen's draw: in the timed mode the blinking time the area has left; in the
// others the challenge text when switched on; the counter always.
void Challenge_DrawTimer();
