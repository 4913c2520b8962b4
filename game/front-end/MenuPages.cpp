/*
 * Holds the rules and drawing of several front-end menu pages, along with the table of callbacks
 * through which the menu stack runs them. Small adapters turn the stack's MenuState into a plain
 * MenuPageInput, and the page's action function answers it by pushing or popping pages, changing
 * settings or choosing a sound. The pages share gMenuPages, which carries the options being
 * edited, the pending sound and several flags from one call to the next. Where a page has an enter
 * function it must run before the page's frames, because it loads or clears what they read.
 */
#include "game/front-end/MenuPages.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxPlayer.h"

#include "game/front-end/ControllerPage.h"
#include "game/front-end/LeavePage.h"
#include "game/front-end/NoticePages.h"
#include "game/front-end/PausePage.h"
#include "game/front-end/ShopPage.h"
#include "game/front-end/CodeEntry.h"
#include "game/front-end/ExitPage.h"
#include "game/front-end/GameMenus.h"
#include "game/transitions/ScreenFade.h"
#include "game/extras/ExtrasMenu.h"
#include "game/basics/GameMaths.h"
#include "game/hub/AreaPurchaseMenu.h"
#include "game/shop/Shop.h"

#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/app/KuboGame.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/rylang.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Outlives the pages themselves: the options copy keeps its bytes after the options page closes,
// until an enter or an edit changes them.
MenuPagesState gMenuPages;

namespace {

void Push(int32_t page, int32_t item = -1) { Menu_Push(uint32_t(page), item); }
void Pop() { Menu_Pop(); }
// Holds one sound at a time, so a second call in the same frame replaces the first.
void Sound(int32_t id) { gMenuPages.menuSound = id; }

// Options items: level, switch, (three settings pages), leave.
// No settings pages are built in on the desktop: the options list the three settings pages.
int32_t OptionsLeaveItem() { return 5; }

// Item and time come from the stack before GameMenus_ReadInput is handed the struct to add to.
// With a null state they keep their defaults, item 0 and time 0.
MenuPageInput Input(MenuState* state)
{
    MenuPageInput in;
    if (state) {
        in.item = state->items[1];
        in.time = state->menuTime;
    }
    GameMenus_ReadInput(state, &in);
    return in;
}

// These adapters give the stack the signatures it stores in a row. The actions behind them take a
// MenuPageInput rather than the stack's state, so they can also be driven with input built by
// hand, as the tests do.
void PauseFrame(MenuState* s) { PausePage_Actions(Input(s)); }
void QuestionFrame(MenuState* s) { QuestionPage_Actions(Input(s)); }
void LeaveFrame(MenuState* s) { LeavePage_Actions(Input(s)); }
void OptionsEnter(MenuState*) { FrontEnd_OptionsPageEnter(); }
void OptionsFrame(MenuState* s) { FrontEnd_OptionsPageActions(Input(s)); }
void SavingEnter(MenuState*) { SavingPage_Enter(); }
void SavingFrame(MenuState*) { SavingPage_Update(); }
void GoToLevelEnter(MenuState*) { GoToLevelPage_Enter(); }
void LanguageFrame(MenuState* s) { LanguagePage_Actions(Input(s)); }
// Shared by both completion rows, so either page starts with its victory sound still due.
void CompletionEnter(MenuState*) { gMenuPages.victoryPlayed = 0; }
void CompletionFrame(MenuState* s) { CompletionPage_Update(Input(s)); }
void DoorFrame(MenuState*) { DoorFollowUp_Update(); }
void PurchaseBrowseFrame(MenuState*) { AreaPurchase_UpdateBrowse(); }
void PurchaseConfirmFrame(MenuState*) { AreaPurchase_UpdateConfirm(); }
void NoticeEnter(MenuState*) { AutosaveNotice_Enter(); }
void NoticeDraw(MenuState*) { AutosaveNotice_Draw(); }
void NoticeFrame(MenuState* s) { AutosaveNotice_Update(Input(s).time); }
void ResultFrame(MenuState* s) { LevelResultPage_Actions(Input(s)); }
void ControllerEnter(MenuState*) { ControllerPage_Enter(); }
void ControllerDraw(MenuState*) { ControllerPage_Draw(); }
void ControllerFrame(MenuState*) { ControllerPage_Update(Game_FrameTime); }

// One row per page, in ascending page id; the tests check this exact order and look rows up by
// index. After the id come the enter, draw and frame callbacks, with null where a page has none.
// The two completion rows share their enter and frame callbacks and differ in that only
// kPageLevelCompletion draws.
const MenuRegistration kRows[] = {
    {kPagePause, nullptr, PausePage_Draw, PauseFrame, nullptr, {kMenuNone, kMenuNone}, 0, 1, 0},
    {kPageQuestion, nullptr, QuestionPage_Draw, QuestionFrame, nullptr, {kMenuNone, kMenuNone}, 0, 1, 1},
    {kPageOptions, OptionsEnter, FrontEnd_OptionsPageDraw, OptionsFrame, nullptr, {kMenuNone, kMenuNone}, 0, 1, 1},
    {kPageExtras, nullptr, ExtrasMenu_Draw, ExtrasMenu_Update, nullptr, {kMenuNone, kMenuNone}, 0, 1, 1},
    {kCodeEntryPage, CodeEntry_Init, CodeEntry_Draw, CodeEntry_Update, nullptr, {kMenuNone, kMenuNone}, 0, 1, 1},
    {kPageLeaveQuestion, nullptr, LeavePage_Draw, LeaveFrame, nullptr, {kMenuNone, kMenuNone}, 0, 1, 1},
    {kPageSaving, SavingEnter, nullptr, SavingFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kPageGoToLevel, GoToLevelEnter, nullptr, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kPageLanguage, nullptr, LanguagePage_Draw, LanguageFrame, nullptr, {kMenuNone, kMenuNone}, 1, 1, 0},
    {kPageAutosaveNotice, NoticeEnter, NoticeDraw, NoticeFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kShopMenuId, ShopPage_Enter, ShopPage_Draw, ShopPage_Frame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kMenuAreaPurchase, nullptr, nullptr, PurchaseBrowseFrame, nullptr, {kMenuNone, kMenuNone}, 0, 1, 1},
    {kMenuAreaPurchaseConfirm, nullptr, nullptr, PurchaseConfirmFrame, nullptr, {kMenuNone, kMenuNone}, 0, 1, 1},
    {kExitPage, nullptr, nullptr, ExitPage_Update, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kPageHighScoreCompletion, CompletionEnter, nullptr, CompletionFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kPageLevelCompletion, CompletionEnter, CompletionPage_Draw, CompletionFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kPageDoorFollowUp, nullptr, nullptr, DoorFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kPageLevelResult, nullptr, LevelResultPage_Draw, ResultFrame, nullptr, {kMenuNone, kMenuNone}, 0, 1, 0},
    {kPageController, ControllerEnter, ControllerDraw, ControllerFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
};

} // namespace

bool OptionsSettings::operator==(const OptionsSettings& o) const
{
    // All 16 bytes count, including those the options page never edits, so a difference in any of
    // them makes the settings read as changed.
    return std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
}

void QuestionPage_Actions(const MenuPageInput& in)
{
    // Accept on item 0 is tested first, so it wins over a back press in the same frame.
    if (in.accept && in.item == 0) {
        Sound(kSoundAccept); // no page sets a confirmed action: accepting only sounds
    } else if (in.back || (in.accept && in.item == 1)) {
        Pop();
        Sound(kSoundBack);
    }
}

// Loads the stored settings only when the options were opened over page 1 or 2. Over any other
// page the copy keeps its earlier contents, and the same happens when there is no stored record.
void FrontEnd_OptionsPageEnter()
{
    const int32_t below = GameMenus_PageBelow();
    OptionsSettings* stored = GameMenus_StoredSettings();
    if (stored && (below == 1 || below == 2))
        gMenuPages.copy = *stored;
}

void FrontEnd_OptionsPageActions(const MenuPageInput& in)
{
    OptionsSettings& copy = gMenuPages.copy;
    // The volumes follow the copy every frame the page is up.
    GameMenus_ApplySettings(copy);
    // Back is handled before the items and returns at once, so an edit or accept in the same frame
    // is ignored. The stored record is not written on this path.
    if (in.back) {
        Pop();
        Sound(kSoundBack);
        return;
    }
    const int32_t leave = OptionsLeaveItem();
    if (in.item == 0) {
        uint8_t& level = copy.bytes[6];
        // The two guards keep the unsigned byte within 0 to kOptionsLevelMax; without the first, 0
        // would wrap to 255. With left and right held together, level 4 goes to 3 and back to 4,
        // while level 0 skips the first step and ends at 1.
        if (in.left && level > 0)
            --level;
        if (in.right && level < kOptionsLevelMax)
            ++level;
        // Applied again after the edit, so the new level takes effect in this frame instead of
        // waiting for the call at the top of the next one.
        if (in.left || in.right)
            GameMenus_ApplySettings(copy);
    } else if (in.item == 1 && in.accept) {
        copy.bytes[7] = copy.bytes[7] ? 0 : 1;
        Sound(kSoundAccept);
        GameMenus_ApplySettings(copy);
    } else if (in.item >= 2 && in.item < leave && in.accept) {
        // Items 2, 3 and 4 map to indexes 0, 1 and 2. The table needs exactly OptionsLeaveItem() -
        // 2 entries, or the range test above would let an index run past its end.
        static const int32_t kSettingsPages[] = {kPageController, 1000, 1001};
        Push(kSettingsPages[in.item - 2]);
    } else if (in.item == leave && in.accept) {
        OptionsSettings* stored = GameMenus_StoredSettings();
        // Must be compared before the record is overwritten below, since afterwards the two would
        // always match and the back sound would play even for a real change. Without a stored
        // record nothing counts as changed.
        const bool changed = stored && !(*stored == copy);
        if (stored)
            *stored = copy;
        GameMenus_SaveEngineSettings(copy);
        Pop();
        Sound(changed ? kSoundAccept : kSoundBack);
    }
}

void SavingPage_Enter()
{
    // Returning here leaves saveSkip set, so the skip is used up only by an entry that finds the
    // device ready.
    if (!GameMenus_SaveDeviceReady())
        return;
    if (gMenuPages.saveSkip) {
        gMenuPages.saveSkip = 0;
        return;
    }
    if (GameMenus_SaveAllowed())
        GameMenus_RequestSave();
}

void SavingPage_Update()
{
    // Waits for both the save and the screen fade, so the page stays up until neither is running.
    if (GameMenus_SaveBusy() || ScreenFade_IsMoving(&gScreenFadeTable))
        return;
    // Popping first makes the go-to-level page take the saving page's place: a stack of 1, 4, 9
    // becomes 1, 4, 10 instead of growing.
    Pop();
    Push(kPageGoToLevel);
}

void GoToLevelPage_Enter()
{
    const int32_t destination = GameMenus_DestinationLevel();
    // A negative destination means there is none, and the page closes itself. Otherwise it stays
    // on the stack with the next level set, and leaveRequested carries the request onward.
    if (destination >= 0) {
        GameMenus_SetNextLevel(destination);
        GameMenus_CoverScreen();
        gMenuPages.leaveRequested = 1;
    } else {
        Pop();
    }
    Sound(kSoundAccept);
}

void LanguagePage_Actions(const MenuPageInput& in)
{
    // The page ends on accept or on reaching the time limit, and both take the highlighted item:
    // 9.9 seconds without accept changes nothing, 10.0 selects. An item outside the language range
    // closes the page and leaves the language alone.
    if (!in.accept && in.time < kLanguageTimeout)
        return;
    if (in.item >= 0 && in.item < kLanguageCount)
        GameMenus_SelectLanguage(in.item);
    Pop();
}

void CompletionPage_Update(const MenuPageInput& in)
{
    // A new page starts its clock again: the sound is due once more.
    if (in.time < kVictoryTime)
        gMenuPages.victoryPlayed = 0;
    // The flag makes this a single play although the condition holds on every later frame.
    if (in.time >= kVictoryTime && !gMenuPages.victoryPlayed) {
        gMenuPages.victoryPlayed = 1;
        Sfx_PlayNamed("Victory", nullptr);
    }
    // Runs on every frame from five seconds on, not once, so marking the level must tolerate
    // repeats.
    if (in.time >= kCompletionMarkTime)
        GameMenus_MarkCompleted();
}

void DoorFollowUp_Update()
{
    if (GameMenus_CurrentPage() == kPageDoorFollowUp || !gMenuPages.doorRequest)
        return;
    // The door operation is not built: the follow-up only closes.
    gMenuPages.doorRequest = 0;
}

// The count pointer may be null. The returned table is static, so the caller must not free it.
const MenuRegistration* MenuPages_Rows(int32_t* count)
{
    if (count)
        *count = int32_t(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

// Clamped before the narrowing cast: a brightness of 300 gives 128, whereas the cast alone would
// wrap it to 44.
uint8_t MenuPage_Alpha() { return uint8_t(std::clamp(gMenuInput.brightness, 0, 128)); }

void MenuPage_PrintLine(const char* text, float y, const uint8_t rgb[3], uint8_t alpha)
{
    const MenuTextSettings& m = gMenuText;
    // Prints nothing when the text is null or no print function is installed. The caller must
    // supply three colour bytes.
    if (text && m.printer.printBox)
        m.printer.printBox(text, 0.0f, y, 1.0f, m.textSize, m.textSize, m.textSize, 0, rgb[0], rgb[1], rgb[2],
                           m.entryBoxWidth, 1, nullptr, false, alpha, -1, '\0', false);
}

namespace {

constexpr int32_t kTextQuestion = 44, kTextYes = 10, kTextNo = 11, kTextLevel = 136, kTextSwitch = 137,
                  kTextOn = 110, kTextOff = 111, kTextControls = 152, kTextVideo = 198, kTextEffects = 199,
                  kTextDone = 30, kTextKeep = 8, kTextLevelComplete = 260;

// A title above the first entry, unless the menu hides its texts.
void Title(MenuState* state, const char* text, float linesAbove)
{
    if (!state || gMenuText.counting || gMenuText.hideText)
        return;
    // A line spacing of zero on the state means it sets none, so the shared one is used. With the
    // pen at 100, spacing 20 and 1.5 lines, the title lands at 70.
    const float line = state->lineSpacing != 0.0f ? state->lineSpacing : gMenuText.lineSpacing;
    MenuPage_PrintLine(text, state->pen[2] - linesAbove * line, gMenuText.normal, MenuPage_Alpha());
}

} // namespace

void QuestionPage_Draw(MenuState* state)
{
    if (!state)
        return;
    Title(state, GameText_Get(kTextQuestion), 1.5f);
    // Entry order fixes the item numbers: yes is item 0 and no is item 1, as QuestionPage_Actions
    // expects.
    Menu_DrawEntry(state, GameText_Get(kTextYes), MenuPage_Alpha());
    Menu_DrawEntry(state, GameText_Get(kTextNo), MenuPage_Alpha());
}

// Draws six entries whose order must match the item numbers in FrontEnd_OptionsPageActions: level
// 0, switch 1, settings pages 2 to 4, leave 5. The values come from the copy, so edits show before
// they are stored.
void FrontEnd_OptionsPageDraw(MenuState* state)
{
    if (!state)
        return;
    const uint8_t alpha = MenuPage_Alpha();
    const OptionsSettings& copy = gMenuPages.copy;
    char line[128];
    // Text longer than 127 characters is cut to fit the buffer.
    std::snprintf(line, sizeof line, "%s: %i/%i", GameText_Get(kTextLevel), int(copy.bytes[6]), kOptionsLevelMax);
    Menu_DrawEntry(state, line, alpha);
    std::snprintf(line, sizeof line, "%s: %s", GameText_Get(kTextSwitch),
                  GameText_Get(copy.bytes[7] ? kTextOn : kTextOff));
    Menu_DrawEntry(state, line, alpha);
    for (int32_t id : {kTextControls, kTextVideo, kTextEffects})
            Menu_DrawEntry(state, GameText_Get(id), alpha);
    const OptionsSettings* stored = GameMenus_StoredSettings();
    const bool unchanged = !stored || *stored == copy;
    // The keep line shows blank while another line is highlighted and the highlight flag is on.
    const bool blank = !unchanged && int16_t(state->items[1]) != OptionsLeaveItem() && gMenuText.blink;
    // While blank, an empty entry is still drawn, so the page keeps the same number of entries.
    Menu_DrawEntry(state, blank ? "" : GameText_Get(unchanged ? kTextDone : kTextKeep), alpha);
}

void LanguagePage_Draw(MenuState* state)
{
    if (!state)
        return;
    // Stops at the table's end marker or at kLanguageCount, whichever comes first. The row index
    // is also the item number passed on when a language is selected.
    for (int32_t i = 0; i < kLanguageCount && RyLanguageTable[i].id != RY_LANG_NONE; ++i)
        Menu_DrawEntry(state, RyLanguageTable[i].displayName, MenuPage_Alpha());
}

void CompletionPage_Draw(MenuState* state)
{
    if (!state || gMenuText.counting || gMenuText.hideText)
        return;
    uint8_t colour[3];
    Menu_ItemColour(1, colour);
    // Printed directly and not as an entry, so this page offers nothing to select.
    MenuPage_PrintLine(GameText_Get(kTextLevelComplete), state->pen[2], colour, MenuPage_Alpha());
}

const char* MenuPages_AreaTypeText(int32_t kind)
{
    const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
    // Without a game object, a world or an area the id is 0, which gives null just as an override
    // of 0 or less does.
    const int32_t id = gKuboGame && area ? gKuboGame->GetAreaTextOverride(area, kind) : 0;
    return id > 0 ? GameText_Get(id) : nullptr;
}
