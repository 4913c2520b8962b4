#pragma once

// The autosave notice (menu 16) and the level result page (menu 38).

#include "game/front-end/MenuPages.h"

#include <cstdint>

struct MenuState;

constexpr int32_t kPageAutosaveNotice = 16;
constexpr int32_t kPageLevelResult = 38;
constexpr float kAutosaveNoticeTime = 3.0f;

struct NoticePagesState {
    float fade = 0.0f;      // the autosave notice's fade
    uint8_t saveAsked = 0;  // the notice's save was requested
};
extern NoticePagesState gNoticePages;

// The notice's fade at a time on the page: rising to 0.5, held, then falling.
float AutosaveNotice_Fade(float time);
void AutosaveNotice_Enter();
void AutosaveNotice_Draw();
void AutosaveNotice_Update(float time);
void LevelResultPage_Actions(const MenuPageInput& in);
// The result lines (game data: none here) above items 59 and 38.
void LevelResultPage_Draw(MenuState* state);
