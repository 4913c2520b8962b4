#include "game/front-end/NoticePages.h"
#include "gameapi/framework/MenuStack.h"

#include "game/camera/GameCamera.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/PausePage.h"
#include "game/app/GameModes.h"
#include "game/app/PlayFrameSteps.h"
#include "game/hud/KuboapiText.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/gui/MenuText.h"

NoticePagesState gNoticePages;

namespace {
void Resume() { GameThing_RequestResume(KuboGameThing_Instance(), 1, 1); }
} // namespace

float AutosaveNotice_Fade(float time)
{
    if (time < 0.5f)
        return time;
    return time > 1.5f ? 2.0f - time : 0.5f;
}

void AutosaveNotice_Enter() { gNoticePages = NoticePagesState{}; }

// No notice drawing is given: the page draws nothing but keeps its timing.
void AutosaveNotice_Draw() {}

void AutosaveNotice_Update(float time)
{
    gNoticePages.fade = AutosaveNotice_Fade(time);
    // The save is asked for once; resuming play takes the page away.
    if (time > kAutosaveNoticeTime && !gNoticePages.saveAsked) {
        gNoticePages.saveAsked = 1;
        FrameworkSave_RequestKind3();
        Resume();
    }
}

void LevelResultPage_Actions(const MenuPageInput& in)
{
    if (!in.accept || (in.item != 0 && in.item != 1))
        return;
    gMenuPages.menuSound = kSoundAccept;
    if (in.item == 0) {
        Resume();
    } else {
        const bool destination = GameMenus_DestinationLevel() >= 0;
        Menu_Push(kPageLeaveQuestion, destination ? 2 : 1);
    }
    GameCam_SetStickLookEnabled(1);
}

void LevelResultPage_Draw(MenuState* state)
{
    constexpr int32_t kTextGoOn = 59, kTextLeave = 38;
    if (!state)
        return;
    // The game has no result-line table: only the two items.
    Menu_DrawEntry(state, GameText_Get(kTextGoOn), MenuPage_Alpha());
    Menu_DrawEntry(state, GameText_Get(kTextLeave), MenuPage_Alpha());
}
