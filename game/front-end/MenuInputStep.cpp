/*
 * Turns a pad record into one frame of menu input. MenuInput_WorldStep picks the records and
 * passes them to MenuInput_Update, which may note the press history, then switches the engine's
 * menu mode, and only then asks whether input is held back. When it is not, the pad's words go to
 * the menu stack, and the page and item seen before and after that call decide the move sound and
 * the resume of a paused game. gMenuInputStep keeps the history and the mode between frames.
 */
#include "game/front-end/MenuInputStep.h"
#include "game/levels/BoardHubLevel.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/front-end/MenuPages.h"
#include "game/hud/GameTimers.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/Shop.h"
#include "game/controls/GamePads.h"
#include "game/controls/PadSlotRecord.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/sound/GameSfx.h"
#include "game/app/PlayModes.h"
#include "game/transitions/ScreenFade.h"

#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/rypad.h"

#include <algorithm>
#include <iterator>

MenuInputStepState gMenuInputStep;

namespace {

bool Paused() { return gGameFramework && gGameFramework->frame.paused != 0; }

// The top page's id, or -1.
int64_t TopPage()
{
    const MenuState* top = Menu_Top();
    if (!top || top->menuIndex >= gMenuSystem.count)
        return -1;
    return gMenuSystem.registrations[top->menuIndex].id;
}

void RecordHistory()
{
    MenuInputStepState& m = gMenuInputStep;
    if (!gCurrentWorld)
        return;
    if (Paused() || Menu_Depth() > 0) {
        m.historyCount = 0;
        std::fill(std::begin(m.history), std::end(m.history), 0u);
        return;
    }
    const uint32_t pressed = gGamePads ? gGamePads[0].requested : 0;
    if (!pressed)
        return;
    // Shifted from the far end because the ranges overlap; the oldest entry falls off. After
    // presses 1 to 17 the list runs from 17 down to 3.
    std::copy_backward(m.history, m.history + kMenuHistoryLength - 1, m.history + kMenuHistoryLength);
    m.history[0] = pressed;
    m.historyCount = std::min(m.historyCount + 1, kMenuHistoryLength);
}

void FollowMenuMode()
{
    const bool noMenu = Menu_Depth() == 0;
    const bool titles = gCurrentWorld && gTitlesLevel && gCurrentWorld->level == gTitlesLevel;
    // Nothing sets the engine's menu-hold byte: with no menu open the mode follows the titles alone.
    const bool levelSelect = gCurrentWorld && Shop_IsLevelSelect(gCurrentWorld->shop) != 0;
    // Character selection and the shop's level select turn the mode off even in the titles or with
    // a menu open.
    const bool off = (noMenu && !titles) || TopPage() == kMenuPageCharacterSelection || levelSelect;
    const uint8_t on = off ? 0 : 1;
    if (on != gMenuInputStep.active)
        RyInputSetMode(on);
    gMenuInputStep.active = on;
}

MenuInputWords ReadWords(const RyPadRecord* pad)
{
    // Without a pad the words stay zero, and the menu stack can still get its step.
    MenuInputWords w;
    if (pad) {
        w.held = pad->buttons;
        w.pressed = pad->pressed;
        w.heldDirections = pad->stickDirections;
        w.newDirections = pad->newStickDirections;
    }
    return w;
}

bool HeldBack()
{
    // Any cover counts, so a fade at 0.01 already holds input.
    const bool covered = ScreenFade_GetLevel(nullptr) > 0.0f;
    const bool levelChange = Game_NextLevelHandle() >= 0;
    const bool pending = gPlayState.exitRequest != 0;
    return (covered || levelChange || pending || gBuilderPaused != 0) && !World_InBoardHubLevel();
}

} // namespace

int32_t Game_NextLevelHandle() { return gLevelChangePending ? gCurrentLevelIndex : -1; }

void MenuInput_Update(const RyPadRecord* pad, int32_t history, bool clockRuns)
{
    if (history)
        RecordHistory();
    // Runs before the held-back check, so the engine's mode follows the menus even while a fade or
    // level change stops their input.
    FollowMenuMode();

    MenuInputWords w = ReadWords(pad);
    if (HeldBack())
        return;
    // The words are blanked rather than the step skipped, so the page's clock still runs: at 3.9 s
    // a press is lost, at 4.0 s it counts.
    if (TopPage() == int64_t(kMenuPageFirst) && gGameTimers.areaChallenge.time < kMenuFirstPageHold)
        w = MenuInputWords{};

    // Page and item are copied before the update, which can move the cursor or close the page.
    const int64_t pageBefore = TopPage();
    const MenuState* before = Menu_Top();
    const int16_t itemBefore = before ? int16_t(before->items[1]) : 0;
    const bool open = before != nullptr;
    const float dt = clockRuns ? Game_FrameTime : 0.0f;
    const int32_t result = MenuStack_UpdateInput(w.held, w.pressed, w.heldDirections, w.newDirections, dt,
                                                 kMenuAcceptMask, kMenuBackMask, kMenuThirdMask, kMenuFourthMask);

    // The sound a page chose this frame plays once its callbacks are done.
    if (gMenuPages.menuSound >= 0) {
        GameSfx_Play(gMenuPages.menuSound, nullptr, 0);
        gMenuPages.menuSound = -1;
    }
    const MenuState* after = Menu_Top();
    // The page must be the same one, or a change of page could sound like a move.
    if (after && pageBefore >= 0 && TopPage() == pageBefore && int16_t(after->items[1]) != itemBefore)
        GameSfx_Play(kSoundMove, nullptr, 0);
    // A page that closed the last menu, or asked the stack to close, while
    // the game is paused hands the frame back to play.
    const bool closed = open && (result != 0 || Menu_Depth() == 0);
    if (closed && Paused())
        GameThing_RequestResume(KuboGameThing_Instance(), 1, 1);
}

const RyPadRecord* MenuInput_FirstRecord()
{
    // In menu mode the engine gives the menu keys (a keyboard's Return,
    // Escape and arrows among them) to its menu device only.
    if (RyPadContext && RyPadContext->menuMode) {
        const int32_t device = RyPadMenuDevice();
        if (device >= 0)
            return &RyPadRecords[device];
    }
    return GamePad_EngineRecord(0);
}

void MenuInput_WorldStep()
{
    // Kept from before the update, which can switch the menu mode and with it the answer; the
    // comparison below needs the record that was really read.
    const RyPadRecord* first = MenuInput_FirstRecord();
    MenuInput_Update(first, 1);
    const RyPadRecord* last = nullptr;
    for (const CharacterInstance* c : PlayerSlots)
        if (c && Character_IsPlayerControlled(c) && GamePad_SlotRecord(c->typeBlock.control))
            last = GamePad_SlotRecord(c->typeBlock.control);
    // The menus' clock runs once a frame, whoever's pad they read.
    if (last && last != first)
        MenuInput_Update(last, 1, false);
}
