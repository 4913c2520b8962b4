#pragma once

// The status pages' own work: the chains of timed steps most pages run (a
// tick, a pulse of rumble while the page icon spins), the stud transfer, the
// stud bar, the continue menu, the leave timer and the closing fade, and the
// icon grid drawn behind them.

#include "game/hud/StatusScreenRun.h"

#include <cstdint>

// What the pages reach in the game; a null entry answers 0 or does nothing.
struct StatusPageServices {
    void (*playSound)(int32_t id) = nullptr;
    void (*playNamed)(const char* name) = nullptr;
    // The closing fade: a transition of kind 6 started, and its level.
    void (*startFade)() = nullptr;
    float (*fadeLevel)() = nullptr;
    void (*chooseNextLevel)(int32_t option) = nullptr;
    // 1 when a player pressed up (0) or down (1) this frame.
    int32_t (*pressed)(int32_t player, int32_t button) = nullptr;
    // Draws one of the nine page icons of the status scene (0 when it has none).
    int32_t (*drawIcon)(int32_t icon, const float* position, uint16_t yaw, float opacity) = nullptr;
    // Save and return: the game's save data filled in, the framework's save
    // request, and whether the system menu flow is active or shows a blocking page.
    void (*saveGame)() = nullptr;
    void (*requestSave)() = nullptr;
    int32_t (*menuBusy)() = nullptr;
    // The gold bricks: the save record's counter byte (above 60 the page takes no accept).
    int32_t (*goldBrickCounter)() = nullptr;
    // The kits: the finished level's four kit bits, those the area holds, and
    // the area's bits once counted.
    uint32_t (*levelKits)() = nullptr;
    uint32_t (*areaKits)() = nullptr;
    void (*storeKits)(uint32_t kits) = nullptr;
    // The character unlock: the next pending unlocked character (-1 none;
    // it leaves the pending list).
    int32_t (*takeUnlock)() = nullptr;
    // The lesson: the spell wheels' entries rebuilt at the start, the
    // characters' allowed spells recomputed at the end.
    void (*rebuildWheels)() = nullptr;
    void (*recomputeSpells)() = nullptr;
    // The closing menu's lines for the finished area's kind and chapter.
    void (*closingOptions)(const StatusState* state, StatusOptions* out) = nullptr;
};
extern StatusPageServices gStatusPageServices;
// The game's sounds, the transitions and the real players' pads.
StatusPageServices StatusPageServices_Defaults();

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
