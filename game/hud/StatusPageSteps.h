#pragma once

// The status pages' own work: the chains of timed steps most pages run (a
// tick, a pulse of rumble while the page icon spins), the stud transfer, the
// stud bar, the continue menu, the leave timer and the closing fade, and the
// icon grid drawn behind them.

#include "game/hud/StatusScreenRun.h"

#include <cstdint>

// Sound ids the pages play.
constexpr int32_t kStatusTick = 297, kStatusCompletionSound = 300, kStatusUnlockSound = 59,
                  kStatusStudsDone = 278, kStatusNothingSound = 71, kStatusMenuMove = 68, kStatusMenuChoose = 69,
                  kStatusBarStep = 239, kStatusBarMissed = 295, kStatusBarReached = 65;
constexpr int32_t kStatusPromptBonus = 54, kStatusPromptBonusDemo = 56, kStatusPromptUnlock = 55,
                  kStatusPromptUnlockDemo = 57;
constexpr int32_t kStatusKitSound = 293, kStatusGoldSound = 294, kStatusGoldAward = 298, kStatusLessonSound = 292;
// Text ids the pages show.
constexpr int32_t kTextLevelComplete = 78, kTextFreePlayUnlocked = 77, kTextEpisode2Unlocked = 248,
                  kTextEpisode3Unlocked = 249, kTextPeril = 274, kTextUnlocked = 109, kTextStudTotal = 93,
                  kTextSuperhero = 89, kTextGoldBrick = 215, kTextGoldBricks = 216, kTextHouseToken = 275;

// One timed step of a page: its length, the sounds at its start and end,
// whether it starts with a rumble pulse, whether the page icon spins.
struct StatusStep {
    float seconds = 0.5f;
    int16_t startSound = -1;
    int16_t endSound = -1;
    uint8_t pulse = 0;
    uint8_t spin = 0;
};
// Runs a page through its steps (state = step, time in it, duration its
// length); past the last one answers 1 and leaves the page at the end.
int32_t StatusPage_RunSteps(StatusPage* page, const StatusStep* steps, int32_t count, float dt);

// The handlers of the game's pages and the icon grid, put into the table.
void StatusPages_InstallHandlers(StatusPage* table);
// The icon grid's opacity for the screen's fade value.
float StatusPages_IconOpacity(float fade);
void StatusPages_DrawIconGrid();
