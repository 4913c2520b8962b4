#pragma once

// The game's in-play menu pages whose rules live here: the question, the
// options, the saving and go-to-level pages, the language page, the two
// completion pages and the door follow-up, with their registration rows for
// the menu stack. Each page's actions take one frame's input.

#include "game/sound/GameSounds.h"

#include <cstdint>

struct MenuState;
struct MenuRegistration;

constexpr int32_t kSoundMove = 68;
constexpr int32_t kSoundAccept = 69;
constexpr int32_t kSoundBack = 70;
constexpr int32_t kOptionsLevelMax = 10;
constexpr float kLanguageTimeout = 10.0f;
constexpr float kVictoryTime = 1.5f;
constexpr float kCompletionMarkTime = 5.0f;
constexpr int32_t kLanguageCount = 23;

enum MenuPageId : int32_t {
    kPageQuestion = 3,
    kPageOptions = 4,
    kPageSaving = 9,
    kPageGoToLevel = 10,
    kPageLanguage = 12,
    kPageHighScoreCompletion = 34,
    kPageLevelCompletion = 35,
    kPageDoorFollowUp = 37,
    kPageController = 39,
};

// One frame of a page's input.
struct MenuPageInput {
    bool accept = false;
    bool back = false;
    bool left = false;
    bool right = false;
    int32_t item = 0;      // the selected item
    int32_t itemCount = 0;
    float time = 0.0f;     // seconds on the page
};

// The settings the options page edits: bytes 4 and 5 the copied levels,
// byte 6 a level 0..10, byte 7 a switch, byte 12 the display flag.
struct OptionsSettings {
    uint8_t bytes[16] = {};
    bool operator==(const OptionsSettings& o) const;
};

struct MenuPagesState {
    int32_t menuSound = -1; // played by the menu stack after this frame's callbacks
    OptionsSettings copy;
    uint8_t leaveRequested = 0;
    uint8_t victoryPlayed = 0;
    uint8_t saveSkip = 0; // one-shot: the next saving page requests nothing
    uint8_t doorRequest = 0;
};
extern MenuPagesState gMenuPages;

void QuestionPage_Actions(const MenuPageInput& in);
void FrontEnd_OptionsPageEnter();
void FrontEnd_OptionsPageActions(const MenuPageInput& in);
void SavingPage_Enter();
void SavingPage_Update();
void GoToLevelPage_Enter();
void LanguagePage_Actions(const MenuPageInput& in);
void CompletionPage_Update(const MenuPageInput& in);
void DoorFollowUp_Update();

// The pages' lines: the title, the entries (counted by the stack's first
// pass), at the menu alpha; a line printed centred at a height.
uint8_t MenuPage_Alpha();
void MenuPage_PrintLine(const char* text, float y, const uint8_t rgb[3], uint8_t alpha);
void QuestionPage_Draw(MenuState* state);
void FrontEnd_OptionsPageDraw(MenuState* state);
void LanguagePage_Draw(MenuState* state);
void CompletionPage_Draw(MenuState* state);

// The registration rows of these pages.
const MenuRegistration* MenuPages_Rows(int32_t* count);
// The text the game object gives the current world's area for a kind of
// line (2 the pause page's leave line, 7 the leave question's title); null
// when it gives none.
const char* MenuPages_AreaTypeText(int32_t kind);
