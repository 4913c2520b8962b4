#include "gameapi/gui/GUIStartup.h"

#include "Pellum/Win32Thread.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rylang.h"

GUIDrawObject* gGUIPopupMessage = nullptr;
GUIDrawObject* gGUISubtitleMessage = nullptr;

namespace {

int32_t gStartupLanguage = 0;
GUIFixedStringN<32> gTextSlots[kGUITextSlotCount];

// The task polls the stage word the game sets.
void WaitForStage(int32_t stage)
{
    while (gFrameworkThing.startupState.load() < stage)
        Sleep(100);
}

} // namespace

GUIFixedString* GUI_TextSlot(int32_t index)
{
    return index >= 0 && index < kGUITextSlotCount ? &gTextSlots[index] : nullptr;
}

void GUI_CreateThing()
{
    for (GUIFixedStringN<32>& slot : gTextSlots)
        GUIFixedString_Assign(&slot, "");
    auto* gui = new GameGUIThing;
    gui->skipCounter = 6;
    gGameGUIThing = gui;
    gStartupLanguage = RyLangGetCurrent();
    EventData reset(gGUIFrameDelta);
    for (GUIDrawObject* root : PlayEngine::roots)
        if (root)
            PlayEngine::PostEventToTree(root, kGUIEventTimeReset, &reset, 0.0f, false);
}

void GUI_LoadStartupFiles(RyBgProcMessage*)
{
    std::atomic<int32_t>& stage = gFrameworkThing.startupState;
    stage.store(0);
    GameGUIThing* gui = GameGUIThing::Instance();
    if (!gui) {
        stage.store(7);
        return;
    }
    stage.store(3);
    gui->LoadGUIFile("framework-data\\GUI\\GameFramework.gix", false, true);
    stage.store(4);
    if (gui->LoadGUIFile("framework-data\\GUI\\APIMenu.gix", false, true))
        WaitForStage(5);
    stage.store(6);
    {
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        gGUIPopupMessage = gui->FindDrawObject("PopupMessage");
        gGUISubtitleMessage = gui->FindDrawObject("SubtitleMessage");
    }
    stage.store(7);
}
