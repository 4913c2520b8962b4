#include "game/hud/HudSteps.h"

#include "game/hud/GamePanel.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/StatusScreenRun.h"
#include "game/hud/WorldText.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "game/app/GameModes.h"
#include "game/basics/PermBuffer.h"
#include "game/app/NeighbourSteps.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/Shop.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "game/front-end/FrontEndEvents.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/FrontEndSteps.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

int32_t gHudPending = 0;

void ScreenOverlay_Step() { FrameFx_UpdateFreeze(); }
void GamePanels_Reset()
{
    for (GamePanel* panel : gGamePanels)
        Panel_ResetForPlay(panel);
}
void GamePanel_Create()
{
    LevelContainer* global = gLevelContainerManager ? gLevelContainerManager->globalContainer : nullptr;
    if (gGamePanels[0] || !global)
        return;
    auto* panel = new (std::nothrow) GamePanel;
    if (!panel)
        return;
    LevelContainer::AddThing(global, panel);
    // After the game thing's world update (its second update, 34).
    const int32_t update = 34;
    LevelContainer_ScheduleUpdate(global, panel, &update, 0);
    // It takes part in the frames from now on; its drawing is the game's own (GamePanels_Draw).
    panel->thingFlags &= ~kThingNoProcess;
}
void GamePanels_Draw()
{
    // The shop page is drawn by the HUD it stands over (the hub's HUD draws the shop's captions).
    const bool shopPage = Menu_GetCurrentWord() == kShopMenuId;
    if ((Menu_Top() && !shopPage) || (gGameFramework && gGameFramework->frame.paused))
        return;
    // The panels print on the screen's text grid in the game's font.
    GUIText_BeginScreenText();
    for (GamePanel* panel : gGamePanels)
        if (panel)
            panel->Draw();
}
void StillScreen_Request() { StillScreen_Request(1); }
void KuboGameText_LoadFont()
{
    if (!gKuboapiText.AttachLoadedFont())
        gKuboapiText.LoadFont(PermBuffer_Cursor(), PermBuffer_End());
}
void KuboGameText_Init()
{
    gKuboapiText.InitWithCount(kKuboTextCount, PermBuffer_Cursor(), PermBuffer_End());
    gKuboapiText.AddNamedIds(kKuboExtraKeys);
}
// The world-text pool lives in the permanent buffer.
void TorpedoPackets_InitPerm() { WorldText_AllocPool(PermBuffer_Cursor(), PermBuffer_End()); }
void ScreenDraw_InitMaterial()
{
    ScreenFade_RegisterKinds(&gScreenFadeTable);
}
void Hud_ClearPending() { gHudPending = 0; }
void ScreenDraw_InitPerm()
{
    StillScreen_Create();
    FrameFx_CreateOverlayMaterials();
}
void ButtonName_MapAlias(const char* action, char* out)
{
    static const struct {
        const char* action;
        const char* glyph;
    } kAliases[] = {{"tag", "triangle"}, {"special", "circle"}, {"action", "square"}, {"jump", "cross"}};
    if (!action || !out)
        return;
    for (const auto& a : kAliases)
        if (RyStrICmp(action, a.action) == 0) {
            std::memcpy(out, a.glyph, std::strlen(a.glyph) + 1);
            return;
        }
}
// What the screen drawing keeps of a level: its bars, its fog colours, the
// freeze fade, its backdrop and fog exclusions. The transition and the still stay, as they carry the picture
// across the level change.
void ScreenDraw_Reset()
{
    gLetterboxAmount = 0.0f;
    gFreezeFade = 0.0f;
    FrameFx_ResetFogColours();
    FrameFx_ReleaseBackdrop();
    FrameFx_ForgetFogExclusions();
}

// The status display keeps no counter blocks of the game data and nothing of
// its own to reset: it reads the save data each time it draws.
void StatusHud_RefreshCounters() {}
void StatusHud_Reset(int32_t) {}
// The front end's handler of a finished load.
void FrontEnd_StatusLoaded() { GameFrontend_OnSaveLoaded(); }
