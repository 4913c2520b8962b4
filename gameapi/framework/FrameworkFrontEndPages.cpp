// The framework's own front end: the main menu, the options, network,
// level-select and trailer pages, and the game's start from the front end.

#include "gameapi/framework/FrameworkAPIMenu.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/ImposedStateMessage.h"
#include "gameapi/gui/PlayEngine.h"

namespace FrameworkAPIMenu {

namespace {

constexpr uint32_t kInputA = kGUIEventInputFirst + 6, kInputB = kGUIEventInputFirst + 7;

FrameworkSave* Save()
{
    return gGameFramework ? &gGameFramework->save : nullptr;
}

bool SaveFreeAndOpen()
{
    const FrameworkSave* save = Save();
    return save && save->Free() && !(save->saveFlags & FrameworkSave::kBlocked);
}

GUIMenuEntry* FindEntry(GUIMenu* menu, const char* name)
{
    if (!menu)
        return nullptr;
    for (ISerialise* i = menu->instances.First(); i; i = ISerialiseList::Next(i))
        if (auto* entry = dynamic_cast<GUIMenuEntry*>(i))
            if (GUIName_Equals(entry->Name(), name))
                return entry;
    return nullptr;
}

// Only selectable entries are built into the menu.
void SetSelectable(GUIMenuEntry* entry, bool selectable)
{
    if (!entry)
        return;
    if (selectable)
        entry->entryFlags |= GUIMenuEntryFlags::kMenuEntry;
    else
        entry->entryFlags &= ~GUIMenuEntryFlags::kMenuEntry;
}

// The visible entry at player 0's selection.
GUIDrawObject* Chosen(GUIMenu* menu)
{
    return menu ? menu->VisibleAt(menu->AbsoluteSelection(0)) : nullptr;
}

bool Is(GUIMenuEntry* entry, GUIDrawObject* chosen)
{
    return entry && chosen && entry->visibleEntry == chosen;
}

// The prompts page with the select (bit 0) and cancel (bit 1) prompts as asked.
void ShowPrompts(int32_t flags)
{
    APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return;
    APIMenuPromptsPageHandler& prompts = flow->promptsPage;
    prompts.promptFlags = flags;
    for (int32_t i = 0; i < APIMenuPromptsPageHandler::kPrompts; ++i)
        if (prompts.prompts[i])
            FrameworkGUIObject_SetShown(prompts.prompts[i], (flags >> i & 1) != 0);
    if (prompts.page)
        PlayEngine::SetDisplay(prompts.page, false, 2, false);
}

GUIMenu* MenuBelow(GUIDrawObject* page, const char* name)
{
    return page ? dynamic_cast<GUIMenu*>(GUIDrawObject_FindInTree(page, name)) : nullptr;
}

void Request(int32_t state)
{
    if (gAPIMenuFlow)
        gAPIMenuFlow->SetSelection(state);
}

void GoBack()
{
    if (APIMenuFlow* flow = gAPIMenuFlow)
        flow->SetSelection(flow->CurrentResult());
}

// The index of the chosen entry among the visible ones (-1 none).
int32_t ChosenIndex(GUIMenu* menu)
{
    GUIDrawObject* chosen = Chosen(menu);
    for (int32_t i = 0; chosen && i < menu->VisibleCount(); ++i)
        if (menu->VisibleAt(i) == chosen)
            return i;
    return -1;
}

} // namespace

void APIPage_MainMenuScreen::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)data;
    static const char* const kNames[kEntries] = {"ContinueGame", "NewGame", "FreePlay", "ViewTrailer",
                                                 "LoadGame",     "OnlineGame", "Options", "QuitGame"};
    APIMenuFlow* flow = gAPIMenuFlow;
    const bool withSave = SaveFreeAndOpen() && gFrameworkEngine.saveCoreLastUsedSlot() >= 0;
    switch (code) {
    case kGUIEventInit:
        if (object)
            page = object;
        menu = MenuBelow(page, "MainMenu");
        for (int32_t i = 0; i < kEntries; ++i)
            entries[i] = FindEntry(menu, kNames[i]);
        break;
    case kGUIEventAboutToPlay:
        gFrameworkEngine.saveCoreSetCurrentSlot(-1);
        if (flow)
            flow->SetCurrentResult(4);
        SetSelectable(entries[kContinueGame], withSave);
        if (gEngineFrontEndGUI)
            SetSelectable(entries[kFreePlay], false); // nothing sets the free-play flag
        ShowPrompts(1);
        if (menu)
            FrameworkGUIObject_SetShown(menu, true);
        break;
    case kGUIEventPlay:
        if (withSave && menu && entries[kLoadGame]) {
            int32_t index = -1;
            for (int32_t i = 0; i < menu->VisibleCount(); ++i)
                if (menu->VisibleAt(i) == entries[kLoadGame]->visibleEntry)
                    index = i;
            if (index >= 0)
                menu->SetSelection(0, index, true);
        }
        if (gEngineFrontEndGUI && entries[kNewGame] && entries[kNewGame]->visibleEntry)
            if (auto* text = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(entries[kNewGame]->visibleEntry, "Text")))
                GUIText_SetKey(text, "START_DEMO");
        break;
    case kInputA: {
        if (!menu || !menu->IsVisible() || !flow)
            break;
        GUIDrawObject* chosen = Chosen(menu);
        if (Is(entries[kContinueGame], chosen)) {
            gFrameworkEngine.saveCoreSetCurrentSlot(gFrameworkEngine.saveCoreLastUsedSlot());
            if (FrameworkSave* save = Save())
                save->Request(0, 0, 1);
        } else if (Is(entries[kNewGame], chosen)) {
            flow->NewGame();
        } else if (Is(entries[kFreePlay], chosen)) {
            Request(9);
        } else if (Is(entries[kViewTrailer], chosen)) {
            Request(8);
        } else if (Is(entries[kLoadGame], chosen)) {
            SendToFramework(kEventNewOrLoadGame, &gFrameworkEventData);
            FrameworkSave* save = Save();
            if (save && !(save->saveFlags & FrameworkSave::kSavingOff)) {
                flow->saveOperation = 4;
                Request(14);
            } else if (gGameFramework) {
                ImposedStateMessage_Show(&gGameFramework->impose, "Not enabled in this build.", 0, 1, 0);
            }
        } else if (Is(entries[kOptions], chosen)) {
            Request(6);
        } else if (Is(entries[kQuitGame], chosen)) {
            Request(13);
        } // "OnlineGame" does nothing
        break;
    }
    default:
        break;
    }
}

void APIPage_Options::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)data;
    if (code == kGUIEventInit) {
        if (object)
            page = object;
        menu = MenuBelow(page, "MenuOptions");
        video = FindEntry(menu, "Video");
        effects = FindEntry(menu, "Effects");
        controls = FindEntry(menu, "Controls");
    } else if (code == kGUIEventAboutToPlay) {
        if (gAPIMenuFlow)
            gAPIMenuFlow->SetCurrentResult(5);
        ShowPrompts(3);
    } else if (code == kInputA && page && page->IsVisible()) {
        GUIDrawObject* chosen = Chosen(menu);
        subPage = Is(video, chosen) ? 1 : Is(effects, chosen) ? 2 : 0;
        Request(7);
    } else if (code == kInputB) {
        GoBack();
    }
}

void APIPage_NetworkMenuScreen::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)data;
    if (code == kGUIEventInit) {
        if (object)
            page = object;
        menu = MenuBelow(page, "NetworkMenu");
        quickPlay = FindEntry(menu, "QuickPlay");
        joinGame = FindEntry(menu, "JoinGame");
    } else if (code == kGUIEventAboutToPlay) {
        ShowPrompts(3);
        if (gAPIMenuFlow)
            gAPIMenuFlow->SetCurrentResult(5);
    } else if (code == kInputA) {
        GUIDrawObject* chosen = Chosen(menu);
        if (Is(quickPlay, chosen) || Is(joinGame, chosen))
            Request(0);
    } else if (code == kInputB) {
        GoBack();
    }
}

namespace {

// The level-select and trailer pages: a menu whose choice is sent to the game.
void ListPageEvent(APIFlowPageHandler* handler, GUIMenu** menu, const char* menuName, GUIDrawObject* object,
                   uint32_t code, uint32_t chosenEvent, bool startGame)
{
    if (code == kGUIEventInit) {
        if (object)
            handler->page = object;
        *menu = MenuBelow(handler->page, menuName);
    } else if (code == kGUIEventAboutToPlay) {
        if (gAPIMenuFlow)
            gAPIMenuFlow->SetCurrentResult(5);
        ShowPrompts(3);
    } else if (code == kInputA) {
        FrameworkEventDataUser chosen;
        chosen.value = ChosenIndex(*menu);
        SendToFramework(chosenEvent, &chosen);
        if (startGame && gAPIMenuFlow)
            gAPIMenuFlow->StartGame();
    } else if (code == kInputB) {
        GoBack();
    }
}

} // namespace

void APIPage_LevelSelect::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)data;
    ListPageEvent(this, &menu, "LevelSelectMenu", object, code, kEventLevelChosen, true);
}

void APIPage_Trailers::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)data;
    ListPageEvent(this, &menu, "TrailerMenu", object, code, kEventTrailerChosen, false);
}

void APIMenuFlow::StartGame()
{
    GameFramework* framework = gGameFramework;
    if (framework && framework->movieEnded) {
        if (SaveFreeAndOpen() || saveOperation == 4) {
            SendToFramework(kEventGameStartsSaving, &gFrameworkEventData);
        } else {
            saveOperation = 7;
            SendToFramework(kEventGameStartsWithoutSaving, &gFrameworkEventData);
        }
        framework->movieEnded = 0;
        if (requestedPage == -1) {
            requestedPage = 0;
            requestedPagePointer = pages[0];
        }
        for (GUIPageHandler* h = gGUIPageHandlers.First(); h;) {
            GUIPageHandler* next = CSListHeader<GUIPageHandler>::Next(h);
            if (h->pageName && splashPage.pageName && GUIName_Equals(h->pageName, splashPage.pageName))
                gGUIPageHandlers.Unlink(h);
            h = next;
        }
    } else if (requestedPage == -1) {
        requestedPage = 0;
        requestedPagePointer = pages[0];
    }
    deviceChanged = 0;
}

void APIMenuFlow::NewGame()
{
    gFrameworkEngine.saveCoreSetCurrentSlot(-1);
    SendToFramework(kEventNewOrLoadGame, &gFrameworkEventData);
    const FrameworkSave* save = Save();
    if (save && save->Free() && !(save->saveFlags & FrameworkSave::kBlocked)) {
        saveOperation = 3;
        if (requestedPage == -1)
            SetSelection(14);
        return;
    }
    StartGame();
}

} // namespace FrameworkAPIMenu
