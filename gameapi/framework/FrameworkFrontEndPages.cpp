// The framework's own front end: the main menu, the options, network,
// level-select and trailer pages, and the game's start from the front end.

#include "gameapi/framework/FrameworkAPIMenu.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/ImposedStateMessage.h"
#include "gameapi/gui/PlayEngine.h"

#include <cstdio>
#include <cstring>

namespace FrameworkAPIMenu {

namespace {

// The menu pages treat the first of these as accept and the second as back.
constexpr uint32_t kInputA = kGUIEventInputFirst + 6, kInputB = kGUIEventInputFirst + 7;

FrameworkSave* Save()
{
    return gGameFramework ? &gGameFramework->save : nullptr;
}

// Three things must hold: a framework exists, its save is free and the blocked flag is clear.
// Continue is offered, and a started game saves, on this basis.
bool SaveFreeAndOpen()
{
    const FrameworkSave* save = Save();
    return save && save->Free() && !(save->saveFlags & FrameworkSave::kBlocked);
}

GUIMenuEntry* FindEntry(GUIMenu* menu, const char* name)
{
    if (!menu)
        return nullptr;
    // Walks the menu's defined entries rather than the built ones, so an entry that is currently
    // not selectable is still found.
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
    // An entry is the definition and the chosen object is what was built from it, so they are
    // compared through visibleEntry. The null test on chosen keeps an unbuilt entry from matching
    // an empty selection.
    return entry && chosen && entry->visibleEntry == chosen;
}

} // namespace

// Bit i of flags shows prompt i: 1 shows only the first prompt, 3 the first two, and 0 hides them.
// The flags are also kept, because the save menus accept back only while the bit of value 2 is
// set.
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

namespace {

GUIMenu* MenuBelow(GUIDrawObject* page, const char* name)
{
    return page ? dynamic_cast<GUIMenu*>(GUIDrawObject_FindInTree(page, name)) : nullptr;
}

void Request(int32_t state)
{
    if (gAPIMenuFlow)
        gAPIMenuFlow->SetSelection(state);
}

// The target is the flow's current result, which the pages set when about to play: 4 on the main
// menu, 5 on the options, network, level-select and trailer pages.
void GoBack()
{
    if (APIMenuFlow* flow = gAPIMenuFlow)
        flow->SetSelection(flow->CurrentResult());
}

// The index of the chosen entry among the visible ones (-1 none).
int32_t ChosenIndex(GUIMenu* menu)
{
    // Chosen returns null for a null menu, and the loop tests chosen first, so menu is never
    // dereferenced when null.
    GUIDrawObject* chosen = Chosen(menu);
    for (int32_t i = 0; chosen && i < menu->VisibleCount(); ++i)
        if (menu->VisibleAt(i) == chosen)
            return i;
    return -1;
}

} // namespace

void APIPage_PressStartScreen::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)data;
    if (code == kGUIEventInit) {
        if (object)
            page = object;
        FrameworkEventMovieData movie;
        movie.value = 0;
        SendToFramework(kEventFrontEndMovie, &movie);
        startScreenMenu = MenuBelow(page, "StartScreenMenu");
    } else if (code == kGUIEventTime) {
        PressStartScreen_SendMovieStart();
    } else if (code == kGUIEventAboutToPlay) {
        PressStartScreen_EndMovie();
    }
}

void APIPage_MainMenuScreen::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)data;
    // Entries are bound by position, so this order must match the entry constants used as indexes
    // below.
    static const char* const kNames[kEntries] = {"ContinueGame", "NewGame", "FreePlay", "ViewTrailer",
                                                 "LoadGame",     "OnlineGame", "Options", "QuitGame"};
    APIMenuFlow* flow = gAPIMenuFlow;
    const bool withSave = SaveFreeAndOpen() && FrameworkSaveCore_LastUsedSlot() >= 0;
    switch (code) {
    case kGUIEventInit:
        if (object)
            page = object;
        menu = MenuBelow(page, "MainMenu");
        for (int32_t i = 0; i < kEntries; ++i)
            entries[i] = FindEntry(menu, kNames[i]);
        break;
    case kGUIEventAboutToPlay:
        // No slot stays current on the main menu; continuing or picking a slot sets one again.
        FrameworkSaveCore_SetCurrentSlot(-1);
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
        // Puts the cursor on Load Game when there is a save to continue. The position is searched
        // for among the visible entries because hidden ones shift it: if Continue, New and Load
        // are the first three shown, the index is 2. Without a match the selection stays as it is.
        if (withSave && menu && entries[kLoadGame]) {
            int32_t index = -1;
            for (int32_t i = 0; i < menu->VisibleCount(); ++i)
                if (menu->VisibleAt(i) == entries[kLoadGame]->visibleEntry)
                    index = i;
            if (index >= 0)
                menu->SetSelection(0, index, true);
        }
        // The text belongs to the built entry, which is why this waits for play instead of being
        // done at init.
        if (gEngineFrontEndGUI && entries[kNewGame] && entries[kNewGame]->visibleEntry)
            if (auto* text = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(entries[kNewGame]->visibleEntry, "Text")))
                GUIText_SetKey(text, "START_DEMO");
        break;
    case kInputA: {
        if (!menu || !menu->IsVisible() || !flow)
            break;
        GUIDrawObject* chosen = Chosen(menu);
        if (Is(entries[kContinueGame], chosen)) {
            // The current slot was cleared when this page was about to play, so it is set again
            // before the save request.
            FrameworkSaveCore_SetCurrentSlot(FrameworkSaveCore_LastUsedSlot());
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
                // 4 is the load operation; it is set before the page change because the save slots
                // page reads it when it plays.
                flow->saveOperation = 4;
                Request(14);
            } else if (gGameFramework) {
                // Reached when saving is switched off. Without a framework Save() is null as well,
                // and the accept does nothing.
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
        // Video gives 1 and effects 2; controls, or no selection, gives 0. It is set first so that
        // it is in place when state 7 is requested.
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
        // The choice goes out before the game starts, so the receiver knows it by then. With
        // nothing selected the value is -1, and a page that starts the game still does so.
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

// Ends the front end and asks for page 0. When the movie has ended, the framework is told whether
// the game saves, and the splash handlers and the front-end collection are released; otherwise
// only the page request is made. A request already pending is kept, since -1 is the only value
// that gets replaced.
void APIMenuFlow::StartGame()
{
    GameFramework* framework = gGameFramework;
    if (framework && framework->movieEnded) {
        // A game being loaded counts as saving even when the save is busy or blocked at this
        // moment.
        if (SaveFreeAndOpen() || saveOperation == 4) {
            SendToFramework(kEventGameStartsSaving, &gFrameworkEventData);
        } else {
            saveOperation = 7;
            SendToFramework(kEventGameStartsWithoutSaving, &gFrameworkEventData);
        }
        // Clearing this makes the release below run once per ended movie; until it is set again, a
        // further call only handles the page request.
        framework->movieEnded = 0;
        if (requestedPage == -1) {
            requestedPage = 0;
            requestedPagePointer = pages[0];
        }
        // The next handler is read before the unlink, which takes h out of the list. Handlers go
        // by identity or by the splash page's name, so a second handler registered for that page
        // goes too.
        for (GUIPageHandler* h = gGUIPageHandlers.First(); h;) {
            GUIPageHandler* next = CSListHeader<GUIPageHandler>::Next(h);
            if (h == &splashPage ||
                (h->pageName && splashPage.pageName && GUIName_Equals(h->pageName, splashPage.pageName)))
                gGUIPageHandlers.Unlink(h);
            h = next;
        }
        // The member is cleared before the user is removed, so nothing that runs during the
        // removal can find the old collection through the flow.
        if (PageCollection* frontEnd = frontEndCollection) {
            frontEndCollection = nullptr;
            if (GameGUIThing* gui = GameGUIThing::Instance())
                gui->RemoveUser(frontEnd, 1, true);
        }
    } else if (requestedPage == -1) {
        requestedPage = 0;
        requestedPagePointer = pages[0];
    }
    deviceChanged = 0;
}

// Clears the current slot and announces the new game, then takes one of two ways: with an open
// save the player goes to state 14 with the save operation set, otherwise the game starts at once.
void APIMenuFlow::NewGame()
{
    FrameworkSaveCore_SetCurrentSlot(-1);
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

namespace FrameworkAPIMenu {

// Both menus belong to the GUI data; BindList sets them again before use and nulls them when the
// list page is gone.
GUIMenu* gAPISaveSlotsMenu = nullptr;
GUIMenu* gAPISaveOptionsMenu = nullptr;

namespace {

constexpr int32_t kOperationSave = 3, kOperationLoad = 4;
constexpr uint32_t kInputUp = kGUIEventInputFirst, kInputDown = kGUIEventInputFirst + 1;

int32_t SaveOperation()
{
    return gAPIMenuFlow ? gAPIMenuFlow->saveOperation : 0;
}

void SetSlotText(GUIDrawObject* object, const char* text)
{
    GUIText_SetKey(dynamic_cast<GUIText*>(object), text);
}

void ShowSlotText(GUIDrawObject* object, bool shown)
{
    if (object)
        FrameworkGUIObject_SetShown(object, shown);
}

// The slot under player 0's cursor.
int32_t CursorSlot()
{
    return gAPISaveSlotsMenu ? gAPISaveSlotsMenu->AbsoluteSelection(0) : -1;
}

} // namespace

// Looks up the list page, its clip, both menus and the title afresh, as their objects can go away
// with the GUI file. True means only that the page was found: the menus, clip and title can still
// be null, so callers must allow for that.
bool APISaveSlotsPage::BindList()
{
    const bool skinned = gAPIMenuFlow && gAPIMenuFlow->skinFlag;
    GUIPage* list = PlayEngine::FindPage(skinned ? "SaveSlotsPage_Skinned" : "SaveSlotsPage");
    if (!list) {
        // the page is gone with its GUI file: keep no pointer into it
        gAPISaveSlotsMenu = gAPISaveOptionsMenu = nullptr;
        title = nullptr;
        return false;
    }
    clip = GUIDrawObject_FindInTree(list, "SaveSlotsPageClip");
    // Once the composite page has taken the list's clip in, what the clip
    // holds is found below it there.
    const APIMenuFlow* flow = gAPIMenuFlow;
    if (!clip && flow)
        clip = skinned ? flow->compositePage.skinnedClip : flow->compositePage.slotClip;
    // Tries the page first and then the clip, because the clip's contents may have moved out of
    // the page's tree.
    auto below = [&](const char* name) {
        GUIDrawObject* found = GUIDrawObject_FindInTree(list, name);
        return found ? found : clip ? GUIDrawObject_FindInTree(clip, name) : nullptr;
    };
    gAPISaveSlotsMenu = dynamic_cast<GUIMenu*>(below(skinned ? "SaveSlotsMenu_Skinned" : "SaveSlotsMenu"));
    gAPISaveOptionsMenu = dynamic_cast<GUIMenu*>(below("SaveOptionsMenu"));
    title = dynamic_cast<GUIText*>(below("Title"));
    return true;
}

void APISaveSlotsPage::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)object;
    (void)data;
    if (code != kGUIEventPlay || !BindList())
        return;
    const int32_t operation = SaveOperation();
    GUIText_SetKey(title, operation == kOperationSave ? "GEN_SAVEGAME" : "GEN_LOADGAME");
    ShowPrompts(3);
    const int32_t lastUsed = FrameworkSaveCore_LastUsedSlot();
    // Loading starts on the last used slot. The highlight is dropped, the cursor moved and the
    // highlight set again, so the selected look follows the cursor; saving leaves the cursor
    // alone.
    if (GUIMenu* menu = gAPISaveSlotsMenu; menu && operation == kOperationLoad && lastUsed >= 0) {
        menu->SetEntrySelected(false, -1, 0, true);
        menu->SetSelection(0, lastUsed, true);
        menu->SetEntrySelected(true, -1, 0, true);
    }
    ShowSlotText(gAPISaveOptionsMenu, operation == kOperationSave);
    if (gAPIMenuFlow)
        minusOne = gAPIMenuFlow->ReturnState();
    PlayEngine::SetInputFocus(gAPISaveSlotsMenu);
}

int32_t APISaveSlots_OnGetCount(GUIObject* object, uint32_t code, void* data)
{
    (void)object;
    (void)code;
    (void)data;
    return gAPIMenuFlow ? gAPIMenuFlow->saveSlotsPage.four : 4;
}

int32_t APISaveSlots_OnEntry(GUIObject* object, uint32_t code, void* data)
{
    (void)object;
    (void)code;
    auto* entry = data ? dynamic_cast<GUIMenuEntryEventData*>(static_cast<EventData*>(data)) : nullptr;
    FrameworkSaveSlotRecord slot;
    if (!entry || !entry->object || !FrameworkSaveCore_SlotRecord(entry->index, &slot))
        return 1;
    GUIDrawObject* text = GUIDrawObject_FindInTree(entry->object, "Text");
    GUIDrawObject* titleText = GUIDrawObject_FindInTree(entry->object, "SlotTitleText");
    GUIDrawObject* dateText = GUIDrawObject_FindInTree(entry->object, "SlotDateText");
    GUIDrawObject* progressText = GUIDrawObject_FindInTree(entry->object, "SlotProgressText");
    char title[256];
    // Slots count from 0 in the save data and from 1 on screen: index 0 is shown as slot 1.
    GUIText_FormatWith(title, sizeof title, GUIText_LookupText("SAVE_GAME_SLOT_NUM"), "d", entry->index + 1);
    // Damaged is tested before inUse, so a slot with both flags set shows as corrupted and without
    // progress.
    if (slot.damaged) {
        ShowSlotText(progressText, false);
        SetSlotText(dateText, "GEN_CORRUPTED");
    } else if (slot.inUse) {
        ShowSlotText(progressText, true);
    } else {
        ShowSlotText(progressText, false);
        SetSlotText(dateText, "GEN_EMPTY");
    }
    SetSlotText(titleText, title);
    if (slot.inUse && !slot.damaged) {
        char progress[128];
        GUIText_FormatWith(progress, sizeof progress, GUIText_LookupText("GEN_PROGRESS"), "f", slot.progress);
        SetSlotText(progressText, progress);
        const size_t used = strlen(title);
        // Appends in place with only the space left: 10 characters used leave 246 bytes including
        // the terminator, and a longer text is cut.
        snprintf(title + used, sizeof title - used, " - %s", progress);
        // a time record with odd values is shown as the numbers it holds
        char date[64];
        snprintf(date, sizeof date, "%u/%u/%u %u:%.2u", slot.time[4], slot.time[3], slot.time[5], slot.time[2],
                 slot.time[1]);
        SetSlotText(dateText, date);
    }
    SetSlotText(text, title);
    return 1;
}

int32_t APISaveSlots_OnMenu(GUIObject* object, uint32_t code, void* data)
{
    (void)object;
    (void)data;
    APIMenuFlow* flow = gAPIMenuFlow;
    // Binding again comes first because CursorSlot and the focus change below use the global
    // menus.
    if (!flow || !flow->saveSlotsPage.BindList())
        return 1;
    const int32_t index = CursorSlot();
    if (code == kInputA && index >= 0) {
        FrameworkSaveSlotRecord slot;
        const bool known = FrameworkSaveCore_SlotRecord(index, &slot);
        // Only loading is refused for an empty or damaged slot; saving may overwrite it.
        if (SaveOperation() == kOperationLoad && (!known || !slot.inUse || slot.damaged))
            return 1; // nothing to load there
        FrameworkSaveCore_SetCurrentSlot(index);
        Request(24);
    } else if (code == kInputB) {
        // Back works only while its prompt is shown: 2 is the bit of the second prompt.
        if (flow->promptsPage.promptFlags & 2)
            GoBack();
    } else if (code == kInputDown && gAPISaveOptionsMenu && gAPISaveOptionsMenu->IsVisible() &&
               (index == 2 || index == 3)) {
        // Down leaves the list only from slots 2 and 3, and only while the options menu is shown,
        // as it is for saving.
        PlayEngine::SetInputFocus(gAPISaveOptionsMenu);
        PlayEngine::menuSoundRequests |= 1u << 2; // "MenuMove"
    }
    return 1;
}

int32_t APISaveOptions_OnMenu(GUIObject* object, uint32_t code, void* data)
{
    (void)object;
    (void)data;
    APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return 1;
    if (code == kInputA) {
        Request(25);
    } else if (code == kInputB) {
        if (flow->promptsPage.promptFlags & 2)
            GoBack();
    } else if (code == kInputUp) {
        // Up leaves the options row for the slot list above it.
        PlayEngine::menuSoundRequests |= 1u << 2; // "MenuMove"
        // Rebinding keeps the focus from going to a menu whose GUI file is gone.
        if (flow->saveSlotsPage.BindList() && gAPISaveSlotsMenu)
            PlayEngine::SetInputFocus(gAPISaveSlotsMenu);
    }
    return 1;
}

} // namespace FrameworkAPIMenu
