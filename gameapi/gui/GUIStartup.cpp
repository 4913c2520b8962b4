/*
 * Brings the GUI up in two steps. GUI_CreateThing readies the GUI thing and the text slots;
 * GUI_LoadStartupFiles then loads the files in a fixed order and moves the stage word from 0 to 7,
 * holding until the game raises it to 2 or 5 where a screen needs that. Pages, fonts and the menu
 * flow are touched under the GUI memory lock, since frames may run on another thread meanwhile.
 * The temporary blocks have a lock of their own.
 */
#include "gameapi/gui/GUIStartup.h"

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "ry2api/rycore/rylang.h"

#include <cstdlib>
#include <mutex>
#include <vector>

GUIDrawObject* gGUIPopupMessage = nullptr;
GUIDrawObject* gGUISubtitleMessage = nullptr;
GameGUI::GUIFont* gGUIFrameworkFont = nullptr;

namespace {

int32_t gStartupLanguage = 0;
GUIFixedStringN<32> gTextSlots[kGUITextSlotCount];
std::mutex gTemporaryBlocksLock;
std::vector<void*> gTemporaryBlocks;

// The task waits for the stage word the game sets.
void WaitForStage(int32_t stage) { gFrameworkThing.startupState.WaitUntilAtLeast(stage); }

} // namespace

GUIFixedString* GUI_TextSlot(int32_t index)
{
    return index >= 0 && index < kGUITextSlotCount ? &gTextSlots[index] : nullptr;
}

void GUI_CreateThing()
{
    for (GUIFixedStringN<32>& slot : gTextSlots)
        GUIFixedString_Assign(&slot, "");
    // A framework started again keeps the GUI thing it made: a second one would orphan the first.
    GameGUIThing* gui = GameGUIThing::Instance();
    if (!gui)
        gui = new GameGUIThing;
    // Set for a kept GUI thing too, so a restart skips again just as the first start did.
    gui->skipCounter = 6;
    gGameGUIThing = gui;
    gStartupLanguage = RyLangGetCurrent();
    EventData reset(gGUIFrameDelta);
    // A layer without a page has a null root.
    for (GUIDrawObject* root : PlayEngine::roots)
        if (root)
            PlayEngine::PostEventToTree(root, kGUIEventTimeReset, &reset, 0.0f, false);
}

void GUI_DestroyThing()
{
    delete GameGUIThing::Instance();
    gGameGUIThing = nullptr;
}

// Takes over the block, which must come from malloc and be added once, as each entry is freed.
// Null is ignored.
void GUI_AddTemporaryLoadBlock(void* block)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> hold(gTemporaryBlocksLock);
    gTemporaryBlocks.push_back(block);
}

void GUI_FreeTemporaryLoadBlocks()
{
    // The list is swapped out under the lock and freed outside it, so a load adding a block never
    // waits for the frees. A block added meanwhile stays for the next call.
    std::vector<void*> blocks;
    {
        std::lock_guard<std::mutex> hold(gTemporaryBlocksLock);
        blocks.swap(gTemporaryBlocks);
    }
    for (void* block : blocks)
        std::free(block);
}

int32_t GUI_TemporaryLoadBlockCount()
{
    std::lock_guard<std::mutex> hold(gTemporaryBlocksLock);
    return int32_t(gTemporaryBlocks.size());
}

void GUI_LoadGameFramework()
{
    GameGUIThing* gui = GameGUIThing::Instance();
    if (!gui)
        return;
    gui->LoadGUIFile("framework-data\\GUI\\GameFramework.gix", false, true);
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    auto* font = static_cast<GameGUI::GUIFont*>(GUI_Fonts().Find("FONT"));
    // Loading again and finding the same font must not count a second use; without a "FONT" the
    // earlier one stays.
    if (!font || font == gGUIFrameworkFont)
        return;
    // The use held on the old font is given back before the new font takes its place, so just one
    // use is held at a time.
    if (gGUIFrameworkFont)
        --gGUIFrameworkFont->useCount;
    ++font->useCount;
    gGUIFrameworkFont = font;
    GUIText_LoadButtonFont(font);
}

bool GUI_LoadLanguageSelect(FrameworkLanguageSelect* screen, const int32_t* languages, int32_t currentLanguage)
{
    GameGUIThing* gui = GameGUIThing::Instance();
    if (!gui)
        return false;
    gui->AddUser(screen);
    PageCollection* collection = gui->LoadGUIFile("framework-data\\gui\\languageselect.gix", false, true);
    if (!collection)
        return false;
    if (screen)
        screen->project = collection;
    // Counts the entries before the end mark and notes the first match. For the list 4, 2, 5, 23
    // and language 2, count ends at 3 and index at 1. A language not in the list leaves index at
    // -1, which selects entry 0 below; a null list counts as empty.
    int32_t count = 0, index = -1;
    for (; languages && languages[count] != kLanguageListEnd; ++count)
        if (index < 0 && languages[count] == currentLanguage)
            index = count;
    // The screen keeps the caller's pointer, not a copy, so the list has to outlive it.
    if (screen) {
        screen->languages = languages;
        screen->languageCount = count;
    }
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    // A file without the menu still shows its page; there is nothing to point.
    if (auto* menu = dynamic_cast<GUIMenu*>(gui->FindDrawObject("LSMenu")))
        GUIMenu_SelectEntry(menu, index < 0 ? 0 : index);
    PlayEngine::ShowPage("LanguageSelect", false, false, 2, false);
    // Told only once its page is up: the main thread drives the page from the stage word.
    gFrameworkThing.startupState.store(1);
    return true;
}

PageCollection* GUI_LoadFrontend(const void* screen)
{
    GameGUIThing* gui = GameGUIThing::Instance();
    // With the switch off the screen is not added as a user either.
    if (!gui || !gEngineFrontEndGUI)
        return nullptr;
    gui->AddUser(screen);
    PageCollection* collection = gui->LoadGUIFile("GUI\\Frontend.gix", false, false);
    // The system menu flow keeps the collection until the game starts, and
    // only now takes the splash page's events; starting unlists both.
    if (FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow; flow && screen == flow) {
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        flow->frontEndCollection = collection;
        flow->ListSplashHandler();
    }
    return collection;
}

void GUI_LoadStartupFiles(RyBgProcMessage*)
{
    StartupStage& stage = gFrameworkThing.startupState;
    stage.store(0);
    GameGUIThing* gui = GameGUIThing::Instance();
    // Without a GUI thing nothing can load, but the last stage is still set so that whoever waits
    // for it goes on.
    if (!gui) {
        stage.store(7);
        return;
    }
    GameFramework* framework = gGameFramework;
    if (framework) {
        // The wait for stage 2 comes only after the screen has loaded: with no page up, nobody
        // could choose a language and the task would hang. English is the entry the menu starts
        // on.
        const GameFrameworkOptions& options = framework->options;
        if (options.showLanguageSelect && options.language == kLanguageNone &&
            GUI_LoadLanguageSelect(&framework->languageSelect, options.selectableLanguages, kLanguageEnglish))
            WaitForStage(2);
        if (options.bootGUIFile && *options.bootGUIFile) {
            PageCollection* boot = gui->LoadGUIFile(options.bootGUIFile, false, false);
            std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
            // An empty collection has no first page, and then nothing is displayed.
            if (boot && boot->pages.First())
                PlayEngine::SetDisplay(static_cast<GUIDrawObject*>(boot->pages.First()), false, 2, false);
        }
    }
    // The framework's text tables, the patch first: its bank is searched first.
    if (framework) {
        gGUIFrameworkStringTables[0] = framework->options.patchTextFile;
        gGUIFrameworkStringTables[1] = framework->options.textFile;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        gui->FixUpStringTableText();
    }
    stage.store(3);
    GUI_LoadGameFramework();
    stage.store(4);
    // Stage 4 is already set while this file loads, so seeing 4 does not yet mean the menus are
    // there. If the file is missing, the wait is skipped and the stage goes from 4 to 6 without
    // the game.
    if (gui->LoadGUIFile("framework-data\\GUI\\APIMenu.gix", false, true)) {
        if (FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow) {
            std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
            FrameworkAPIMenu::APIMenuFlow_BuildPages(flow);
            // -1 means no page was asked for; a request made earlier is kept.
            if (flow->requestedPage == -1)
                flow->RequestPage(3);
        }
        // The framework's own front end has a GUI file of its own.
        if (gEngineFrontEndGUI && gAPIMenuFlow)
            GUI_LoadFrontend(gAPIMenuFlow);
        // The front end loads before this wait, so its collection is in place while the game is
        // held at stage 4.
        WaitForStage(5);
    }
    // With level effects on, the levels load the scripts instead.
    if (framework && framework->options.flags12[11] && !framework->options.flags12[1])
        EffectScript_LoadOnce();
    if (framework && framework->soundInterface)
        SoundInterface_LoadSampleTable(framework->soundInterface);
    stage.store(6);
    // The loads above are finished, so their temporary blocks can go.
    GUI_FreeTemporaryLoadBlocks();
    {
        // Looked up before stage 7 is set, so that code waiting for 7 finds the pointers filled
        // in, or null where the GUI has no such object.
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        gGUIPopupMessage = gui->FindDrawObject("PopupMessage");
        gGUISubtitleMessage = gui->FindDrawObject("SubtitleMessage");
        gFrameworkThing.popupMessage = gGUIPopupMessage;
        gFrameworkThing.subtitleMessage = gGUISubtitleMessage;
    }
    stage.store(7);
}
