#pragma once

// The level status screen's engine: the page sequence built from a finished
// level's results, the award messages, the page table, the advance between
// pages and the stud-total drain.

#include <cstdint>

struct StatusState;
struct StatusPage;
using StatusPageDraw = void (*)(StatusPage* page, StatusState* state, int32_t current);
using StatusPageUpdate = void (*)(StatusPage* page, StatusState* state, float dt);
using StatusPageInput = void (*)(StatusPage* page, StatusState* state);

struct StatusPage {
    StatusPageDraw draw = nullptr;
    StatusPageUpdate update = nullptr;
    StatusPageInput input = nullptr;
    int32_t id = -1; // -1 ends the table
    uint16_t variant = 0xFFFF;
    const char* guiPage = nullptr;
    uint8_t done = 0;
    int32_t state = -1;
    float time = 0.0f;
    float duration = 1.0f;
    int32_t enteredStep = -1; // the step whose start the page's handler has run
};

// The first record carrying the code; null when none (the table ends at -1).
StatusPage* StatusScreen_FindPage(StatusPage* table, int32_t code);
void StatusScreen_ResetPage(StatusPage* page);

constexpr int32_t kStatusMessages = 16;
constexpr int32_t kStatusSequence = 44;
constexpr uint8_t kStatusEnd = 255;

// Message text ids.
constexpr int32_t kMsgLevelComplete = 78, kMsgBestTime = 86, kMsgSuperhero = 89, kMsgChallenge = 92,
                  kMsgPeril = 98, kMsgShieldToken = 204;

enum : uint32_t {
    kStatusContinue = 1u << 1,
    kStatusTargetReached = 1u << 2,
    kStatusNewChapter = 1u << 3,
    kStatusFlag11 = 1u << 11,
    kStatusFlag12 = 1u << 12,
    kStatusSaved = 1u << 13,
    kStatusNoTime = 1u << 14,
    kStatusNormalEnd = 1u << 15,
    kStatusBeginning = 1u << 16,
};

// What the finished level, its area and the game's progress say; the rules
// (Part of the game's progress records) decide each answer before the build.
struct StatusResults {
    uint8_t argument = 255; // 255 a normal end
    uint8_t mode = 0;       // 0 level, 1 and 2 challenge kinds
    bool timedArea = false; // flag 9 with a valid area
    // Timed area.
    bool newBest = false; // beats the old best and the old best was at or above the target
    bool areaCompletes = false; // flag 10 with the area's completion bit clear
    bool goldBrickGained = false;
    // Challenge.
    bool challengeFirst = false;
    // Normal end.
    bool firstCompletion = false;
    bool suppressFirstAward = false;
    bool chapterChanges = false;
    int32_t nextChapter = 0;
    bool bonusCollected = false; // the level's bonus item, first time
    int32_t extrasCollected = 0;
    bool kitCollected = false;
    bool storyLevel = false;
    bool targetRewarded = false; // the stud target reached and not yet rewarded
    float studCount = 0.0f;
    bool perilRescued = false;
    bool engineMode = false;
    uint32_t flags = 0; // flag 12 and the others copied from the game
};

struct StatusSequence {
    uint8_t codes[kStatusSequence + 1];
    uint8_t awards[kStatusSequence + 1];
    int32_t count = 0;
    int32_t messages[kStatusMessages];
    int32_t messageCount = 0;
    int32_t awardsGranted = 0;
};

// A message is queued only while fewer than 16 are; every award counts an
// extra in the game's collection all the same.
void StatusScreen_Award(StatusSequence* sequence, int32_t messageId);
void StatusScreen_BuildSequence(const StatusResults* results, StatusSequence* sequence);

// 100 x count / target capped at 99, 100 once the count reaches the target.
float StatusScreen_Percentage(float count, float target);
// Studs moved this frame: 40 per second times 10^k, k the smallest with
// 100 x 10^k above the pending count, at least 1 and never more than left.
uint64_t StatusScreen_StudDrainStep(uint64_t pending, float dt);
