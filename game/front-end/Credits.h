#pragma once

// The end credits: the credits text file with its styles and filters, the
// placement of its lines along the roll, the roll and the completion display,
// the title card of the credits cut-scene, and the per-frame phases that the
// game's code-driven menu 32 runs.

#include <cstdint>

struct MenuState;
struct RyParser;
struct WorldInfo;

struct CreditStyle {
    const char* keyword;
    float size;
    float boxWidth;
    uint8_t defaultColour[4];
    uint8_t colour[4];
    uint8_t kind;
};
enum CreditKind : uint8_t { kCreditHeading, kCreditCompany, kCreditTitle, kCreditName, kCreditCredit, kCreditThanks };
constexpr int32_t kCreditStyles = 6;
extern CreditStyle gCreditStyles[kCreditStyles];
// The styles' start values (sizes are otherwise kept between loads).
void CreditStyles_Reset();

constexpr uint8_t kCreditLineCompany = 1;
struct CreditLine {
    const char* text; // null ends the roll
    float x, y;
    float size;
    uint8_t red, green, blue, alpha;
    uint8_t alignment;
    uint8_t kind;
    uint8_t flags;
};
constexpr int32_t kCreditLineCapacity = 1000;
constexpr float kCreditDefaultDuration = 120.0f;

struct CreditsState {
    float fade = 1.0f;
    float titleCardTimer = 0.0f;
    float elapsed = 0.0f;
    float exitTimer = 0.0f;
    int32_t phase = 0;
    uint8_t titleCardSounds = 0;
    CreditLine* lines = nullptr;
    int32_t lineCount = 0;
    float rollLength = 0.0f;
    float duration = kCreditDefaultDuration;
    float titleCardPositions[3][4] = {{0, 0.6f, 0, 1}, {0, -0.475f, 0, 1}, {0, -0.6f, 0, 1}};
};
extern CreditsState gCredits;

// The chapter title of the current level record; null when there is none.
const char* Credits_ChapterTitle();
// Whether the menu level's presses hold the skip mask (start or cross).
int32_t Credits_SkipPressed(const MenuState* state);
// Asks for the pending level when one is set (then cleared), else the hub
// level; once a change is under way a repeat asks nothing.
void Credits_RequestNextLevel();
// The music stopped: the music state reset, the sound objects gone and the
// level music stopped.
void Credits_StopMusic();

// The level music volume of the save record's settings (master x music, in
// tenths); 1.0 without a save record.
float Credits_MusicSetting();
// The loaded level is the status screen's.
bool Credits_CurrentLevelIsStatus();
// "stuff\text\<stem>_credits.txt"; nothing for a null buffer or size below 1.
void Credits_MakeFilePath(char* buffer, int32_t size, int32_t language);
// The level's initialisation: the line table and its texts from the region.
void Credits_Load(WorldInfo* world, uint8_t** cursor, uint8_t* end);
// Reads a credits file's lines into the line table that [*cursor, end) gives
// room for; 0 when the table could not be made.
int32_t Credits_Read(RyParser* parser, uint8_t** cursor, uint8_t* end);
void Credits_Draw();
void Credits_Reset();
void Credits_DrawTitleCard(WorldInfo* world);
// Code-driven menu 32's update.
void Credits_Update(MenuState* state);
void Credits_GetState(float* duration, int32_t* phase, float* fade);
// The roll position after the elapsed time.
float Credits_RollPosition();
// "87.5%" of the completion counter.
void Credits_CompletionText(char* out, int32_t size);
