/*
 * Runs one frame of a builder wheel for one player and carries out the row chosen on it. Each
 * wheel page looks up the player's slot and calls Common, which goes through Builder_PageFrame for
 * prompts, buttons and cursor movement and closes the menu on back. A row of 0 or more then goes
 * to Builder_LandscapeChoose, which edits the terrain brush or surface, or to ChooseMenu, which
 * opens a palette menu. Cursor, layout, repeat timers and page history all live in the
 * BuilderEditor, indexed by player slot, so the players' wheels stay independent.
 */
#include "game/builder/BuilderWheels.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPalettePage.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"

namespace {

constexpr float kRepeatFirst = 0.6f;
constexpr float kRepeatNext = 0.15f;

uint32_t Pressed(CharacterInstance* c) { return Builder_PadPressed(c); }

// A layout entry is three bytes, the first being the item row, so cursor 2 reads byte 6. Without a
// layout, or with the cursor outside the list, the answer is -1.
int32_t RowAtCursor(const BuilderEditor* b, int32_t p)
{
    const int32_t i = b->pageCursor[p];
    return b->menuLayout[p] && i >= 0 && i < b->menuCount[p] ? b->menuLayout[p][3 * i] : -1;
}

// Left and up step back, right and down on: when pressed, after 0.6 s, then every 0.15 s.
bool Navigate(BuilderEditor* b, CharacterInstance* c, int32_t p) { return Builder_PageNavigate(b, c, p, b->menuCount[p]); }

} // namespace

// Each direction has its own countdown per player, and a negative value means the button was up.
// The countdowns run even when the list is empty; only the cursor is left alone then.
bool Builder_PageNavigate(BuilderEditor* b, CharacterInstance* c, int32_t p, int32_t n)
{
    const uint32_t held = Builder_PadHeld(c);
    static constexpr uint32_t kBits[4] = {kBuilderHeldLeft, kBuilderHeldRight, kBuilderHeldForward, kBuilderHeldBack};
    int32_t step = 0;
    for (int32_t d = 0; d < 4; ++d) {
        float& t = b->pageRepeat[p][d];
        if (!(held & kBits[d])) {
            t = -1.0f;
            continue;
        }
        bool pulse = false;
        if (t < 0.0f) {
            t = kRepeatFirst;
            pulse = true;
        } else if ((t -= gBuilderPageFrameTime) <= 0.0f) {
            // Added rather than assigned, so the overshoot carries over: a timer at -0.01 restarts
            // at 0.14 and the average rate holds.
            t += kRepeatNext;
            pulse = true;
        }
        // At most one step a frame: if several directions fire together, the first in kBits order
        // wins, so left beats right.
        if (pulse && !step)
            step = (d == 0 || d == 2) ? -1 : 1;
    }
    if (!step || n <= 0)
        return false;
    // A negative cursor counts as 0. Adding n keeps the remainder from going negative: with 16
    // entries, a step back from 0 gives 15.
    const int32_t cursor = b->pageCursor[p] < 0 ? 0 : b->pageCursor[p];
    b->pageCursor[p] = (cursor + step + n) % n;
    return true;
}

namespace {

// The wheels' common frame: back closes the menu, select answers its row.
int32_t Common(BuilderEditor* b, CharacterInstance* c, int32_t p, int32_t pageId, bool navigationSound)
{
    // Back and nothing are both negative, so callers test for row >= 0; after back the menu is
    // already closed.
    const int32_t row = Builder_PageFrame(b, c, p, pageId, navigationSound, "BUILDER_BACK", "BUILDER_SELECT");
    if (row == kBuilderPageBack)
        Builder_CloseMenu(b, c, p, pageId, true);
    return row;
}

void OpenMenu(BuilderEditor* b, CharacterInstance* c, int32_t p, uint8_t menu)
{
    // Taken before the list page opens, so it holds the wheel's state as the one to return to.
    b->returnState[p] = b->playerState[p];
    const int32_t count = Builder_MenuPieces(b, nullptr, menu, nullptr, 0);
    Builder_OpenListPage(b, c, c ? c->typeId : 0, count, b->pageCursor[p], menu, 69);
}

// Pairs an item row with the palette menu it opens.
struct MenuChoice {
    int32_t row;
    uint8_t menu;
};

// Undo, redo, the options wheel or one of the page's palette menus.
void ChooseMenu(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, int32_t row, int32_t state,
                const MenuChoice* choices, int32_t count)
{
    // Undo, redo and options are the same on every wheel that comes here, so they are tested
    // before the wheel's own table. A row found in neither place does nothing.
    if (row == 22) {
        Builder_MenuUndo(b, w, c, state);
        return;
    }
    if (row == 23) {
        Builder_MenuRedo(b, w, c, state);
        return;
    }
    if (row == 153) {
        Builder_OpenOptionsMenu(b, c, 0, 69);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (choices[i].row == row) {
            OpenMenu(b, c, p, choices[i].menu);
            return;
        }
}

} // namespace

void Builder_CloseMenu(BuilderEditor* b, CharacterInstance* c, int32_t p, int32_t pageId, bool sound)
{
    b->targetPiece[p] = nullptr;
    // Recorded before the state changes, while cursor and layout are still this page's. Page id 0
    // leaves the history alone.
    if (pageId)
        Builder_RecordPageMemory(b, p, pageId);
    Builder_SetPlayerState(b, c, kBuilderStateRoaming);
    if (sound)
        Builder_Sound(70);
    Builder_Rumble(c, 2);
    Builder_BlendCamera(c, 0.75f);
}

int32_t Builder_PageFrame(BuilderEditor* b, CharacterInstance* c, int32_t p, int32_t pageId, bool navigationSound,
                          const char* backKey, const char* selectKey)
{
    Builder_SetPrompt(b, p, kPromptTriangle, backKey);
    Builder_SetPrompt(b, p, kPromptCross, selectKey);
    // Read before any navigation, so hint and select refer to the row the cursor had when the
    // frame began. While a tutorial is active its hint text is not overwritten.
    const int32_t row = RowAtCursor(b, p);
    if (!b->tutorialActive && row >= 0 && row < kBuilderItemRows)
        b->hintText[p] = gBuilderItemTable[row].hint;
    const uint32_t pressed = Pressed(c);
    // Back comes before select, and select before movement; a frame that takes either button does
    // not advance the repeat timers.
    if (pressed & gBuilderButtonMasks[0])
        return kBuilderPageBack;
    if (pressed & gBuilderButtonMasks[3]) {
        Builder_Rumble(c, 2);
        if (row < 0 || !b->available[p][row]) {
            Builder_Sound(71);
            return kBuilderPageNothing;
        }
        return row;
    }
    if (Navigate(b, c, p)) {
        if (pageId)
            Builder_RecordPageMemory(b, p, pageId);
        if (navigationSound) {
            Builder_Sound(68);
            Builder_Rumble(c, 1);
        }
    }
    return kBuilderPageNothing;
}

void Builder_RecordPageMemory(BuilderEditor* b, int32_t p, int32_t pageId)
{
    if (!b || p < 0 || p >= kBuilderPlayers)
        return;
    BuilderPageMemory* memory = nullptr;
    for (int32_t i = 0; i < b->historyCount[p]; ++i)
        if (b->history[p][i].pageId == pageId)
            memory = &b->history[p][i];
    if (!memory) {
        // A full history still updates pages it already holds; only new page ids are dropped.
        if (b->historyCount[p] >= kBuilderHistory)
            return;
        memory = &b->history[p][b->historyCount[p]++];
    }
    memory->pageId = pageId;
    memory->cursor = b->pageCursor[p];
    for (int32_t column = 0; column < 8; ++column) {
        memory->columns[column] = 0xFFFF;
        for (int32_t i = 0, seen = 0; b->menuLayout[p] && i < b->menuCount[p]; ++i) {
            const uint8_t* e = b->menuLayout[p] + 3 * i;
            // wheelRows counts from 1: a value of 2 picks the second entry of that column. 0
            // matches nothing, and the column keeps 0xFFFF.
            if (e[1] == column && ++seen == b->wheelRows[p][column]) {
                memory->columns[column] = e[0];
                break;
            }
        }
    }
}

void Builder_LandscapeChoose(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t row)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    if (row == 22) {
        Builder_MenuUndo(b, w, c, kBuilderStateLandscape);
        return;
    }
    if (row == 23) {
        Builder_MenuRedo(b, w, c, kBuilderStateLandscape);
        return;
    }
    if (row == 153) {
        Builder_OpenOptionsMenu(b, c, 0, 69);
        return;
    }
    BuilderTerrain* terrain = BuilderTerrain_Of(w);
    if (row >= 65 && row <= 72) {
        if (terrain) {
            // Rows 65 to 68 give radius 4 down to 1 and rows 69 to 72 repeat that with stepping
            // on: row 70 is 4 - 5 % 4 = 3, stepped.
            terrain->brushRadius[p] = 4 - (row - 65) % 4;
            terrain->brushStepped[p] = row >= 69 ? 1 : 0;
        }
        // Counts even without a terrain. The plain brushes advance step 2 only, and the stepped
        // ones step 4 only.
        if (b->tutorialActive && b->tutorialNumber == 8 &&
            ((row <= 68 && b->tutorialStep == 2) || (row >= 69 && b->tutorialStep == 4))) {
            ++b->tutorialStep;
            b->tutorialStepTime = 0.0f;
        }
    } else if (row == 73 && terrain) {
        BuilderTerrain_Flatten(terrain);
    } else if ((row == 74 || row == 75) && terrain) {
        BuilderTerrain_Randomise(terrain, row == 75 ? 1 : 0);
    } else if (row >= 76 && row <= 80) {
        // The surface kinds do not follow row order: row 78 gives 4 and row 80 gives 2. This
        // branch returns early, so the wheel stays open for another choice.
        static constexpr uint8_t kLayers[5] = {0, 1, 4, 3, 2};
        if (BuilderLevelRecord* record = Builder_LevelRecord(w)) {
            record->sessionOption = kLayers[row - 76];
            gBuilderSurface.defaultKind = record->sessionOption;
        }
        Builder_Rumble(c, 2);
        return;
    } else {
        Builder_Rumble(c, 2);
        return;
    }
    // A brush or terrain choice closes the wheel.
    for (int32_t& column : b->wheelSelection[p])
        column = -1;
    // Closes without Builder_CloseMenu, so no closing sound is requested here.
    Builder_RecordPageMemory(b, p, -102);
    Builder_SetPlayerState(b, c, kBuilderStateRoaming);
    Builder_BlendCamera(c, 0.75f);
}

void Builder_LandscapeWheelPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    const int32_t row = Common(b, c, p, -102, true);
    if (row >= 0)
        Builder_LandscapeChoose(b, w, c, row);
}

void Builder_PaletteWheelPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    // Menu 1 is not offered here: row 145 opens 0, but 146 opens 2. The count given to ChooseMenu
    // must match the table's length.
    static constexpr MenuChoice kChoices[] = {{145, 0}, {146, 2}, {147, 3}, {148, 4},
                                              {149, 5}, {150, 6}, {151, 7}, {152, 8}};
    const int32_t row = Common(b, c, p, -103, false);
    if (row >= 0)
        ChooseMenu(b, w, c, p, row, kBuilderStatePaletteWheel, kChoices, 8);
}

void Builder_BasePlateWheelPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    // Row 145 opens menu 0 on this wheel too, as on the palette and category wheels.
    static constexpr MenuChoice kChoices[] = {{145, 0}, {154, 16}, {155, 17}, {156, 18}};
    const int32_t row = Common(b, c, p, -104, true);
    if (row >= 0)
        ChooseMenu(b, w, c, p, row, kBuilderStateBasePlates, kChoices, 4);
}

void Builder_CategoryWheelPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    static constexpr MenuChoice kChoices[] = {{145, 0}, {157, 11}, {158, 12}, {159, 13}};
    const int32_t row = Common(b, c, p, -105, true);
    if (row >= 0)
        ChooseMenu(b, w, c, p, row, kBuilderStateCategories, kChoices, 4);
}
