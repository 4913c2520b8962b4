// The options sub-page: the flow's message page steps back while the video
// or effects settings page, or the controls menu, is up.
#include "gameapi/framework/FrameworkSystemPages.h"

#include "gameapi/framework/OptionsSnapshot.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/PlayEngine.h"

namespace FrameworkAPIMenu {

namespace {
constexpr int32_t kOptionsPageState = 6;
constexpr int32_t kSettingsSlot = 4;
constexpr int32_t kPromptsLeftAlone = 16;
} // namespace

void APIPage_OptionsSubMenu::Setup()
{
    APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return;
    const int32_t sub = flow->optionsPage.subPage;
    FillMessagePage(kMenuNone, sub == 0 ? 0 : kPromptsLeftAlone, "");
    flow->SetCurrentResult(kOptionsPageState);
    if (sub == 0) {
        SetControlsMenuOpen(flow, 1);
        return;
    }
    if (GUIDrawObject* page = GUI_FindDrawObject(sub == 2 ? "EffectsSettings" : "VideoSettings"))
        PlayEngine::SetDisplay(page, false, 2, false);
}

int32_t APIPage_OptionsSubMenu::HandleEvent(uint32_t type, FrameworkEventData*)
{
    if (type != kEventVideoPageClosed && type != kEventEffectsPageClosed)
        return 1;
    APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return 1;
    PlayEngine::ClearDisplay(kSettingsSlot);
    flow->SetSelection(flow->CurrentResult());
    return 1;
}

} // namespace FrameworkAPIMenu
