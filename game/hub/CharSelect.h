#pragma once

// The free-play character selection (menu 25): each present player picks a
// character from the grid; the picks and a shuffled line-up of companions
// start the level.

#include <cstdint>

struct CollectionView;

constexpr float kCharSelectLock = 0.75f;
constexpr int32_t kCharSelectCompanions = 150;

enum CharSelectStateId : int32_t { kSelectIntro, kSelectChoosing, kSelectClosing, kSelectLineUp, kSelectStarting };
enum CharPick : int32_t { kPickChoosing, kPickPicked, kPickReady };

struct CharSelectPlayer {
    bool present = false;
    int32_t cursor = 0;
    int32_t pick = kPickChoosing;
    float cooldown = 0.0f;
    float highlight = 0.0f;
    int16_t character = -1;
};

struct CharSelectState {
    int32_t area = -1;
    int32_t state = kSelectIntro;
    float timer = 0.0f;
    float delay = 1.0f;
    CharSelectPlayer players[2];
    int16_t companions[kCharSelectCompanions + 1] = {-1};
    int32_t companionCount = 0;
    CollectionView* grid = nullptr; // the area's grid (null: the selection has none)
    int32_t bonus = 0;              // opened from the episode special menu
    uint8_t groupMarks[32] = {};    // the categories under the players' cursors this frame
};
extern CharSelectState gCharSelect;

// The character in the player's slot, or the player record's default id (-1 none);
// whether the player is present; whether the character may be chosen.
int16_t CharSelect_SlotCharacter(int32_t player);
bool CharSelect_PlayerPresent(int32_t player);
bool CharSelect_Available(int16_t id);
// An ordinary area (no area flag 0x40) or hub level 2: the picks go
// straight into the players' slots and no line-up is shown.
bool CharSelect_OrdinaryArea();
// Every present player being ready: the picks go into the slots in an ordinary area.
void CharSelect_SwitchSlots();

// Before menu 25 is pushed: the area (-1 none) and the two characters (-1
// each: the grid's defaults or the players' own).
void CharSelect_Open(int32_t area, int16_t character1, int16_t character2);
// The companion candidates of the selection's area for the two characters,
// shuffled past the first two.
void CharSelect_BuildCompanions(int16_t character1, int16_t character2);
// One player's direction bits this frame (1 up, 2 down, 4 left, 8 right,
// the menu pad reader's repeats included): the cursor moves over the grid
// while the player is choosing.
void CharSelect_PlayerMove(int32_t player, uint32_t directions);
// The line-up: both players' characters, then each companion not yet listed
// that is available; ended by -1 within capacity; the count.
int32_t CharSelect_LineUp(int16_t* out, int32_t capacity);
// The first character type that could join as a spare: selectable with every
// character, neither party nor vehicle-capable, available, loaded for the
// level, no player's and not in the level; -1 when none.
int32_t CharType_FindSpare();
constexpr uint32_t kCharSelectDirUp = 1, kCharSelectDirDown = 2, kCharSelectDirLeft = 4, kCharSelectDirRight = 8;

// One player's buttons this frame (after the lock cooldowns have counted down).
void CharSelect_PlayerInput(int32_t player, bool accept, bool back);
// The frame after the players' buttons: the cooldowns count down, the state
// runs (everyone ready starts the line-up; the closing, line-up and start
// states wait out their delays) and the highlight fades move.
void CharSelect_Step(float dt);
constexpr float kCharSelectLineUp = 1.0f, kCharSelectStart = 1.5f, kCharSelectClose = 0.6f;
constexpr float kCharSelectHighlightRate = 2.0f;
// Shuffles all but the first two of n candidates (only when more than three).
void CharSelect_Shuffle(int16_t* ids, int32_t n);
// The line-up's icon size for n icons.
float CharSelect_LineUpSize(int32_t n);
