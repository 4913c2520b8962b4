/*
 * Fills, shows and steps the message pages of the system menus. The states share one menu page:
 * when it is about to play, its old content is cleared and the implementation's Setup fills it
 * anew, and the play event then shows and focuses what was filled. Implementations move on by
 * asking the flow for a state number, so a page that only changes its message asks for its own
 * state again. The saving page also waits for framework events, which is why listening
 * implementations are entered in the framework's list on creation and taken out before deletion.
 */
#include "gameapi/framework/FrameworkSystemPages.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rysavecore.h"

// Starts at -1; the quit page sets it to 1 just before it requests state 2.
int32_t gAPIQuitThroughSplash = -1;
// Non-zero sends a confirmed quit through state 2 instead of asking the engine to quit at once.
uint8_t gEngineFrontEndGUI = 0;
// Seconds counted from the saving page's Setup, which reads the value, so a change counts from the
// next Setup on.
float gAPISavingMinimumTime = 3.0f;

namespace FrameworkAPIMenu {

namespace {

// Can be null, so the callers test the result before they use it.
APIMenuFlow* Flow()
{
    return gAPIMenuFlow;
}

FrameworkSave* Save()
{
    return gGameFramework ? &gGameFramework->save : nullptr;
}

// Without a flow the request is dropped, not kept for later.
void Request(int32_t state)
{
    if (APIMenuFlow* flow = Flow())
        flow->SetSelection(state);
}

// Gives 0 without a flow, which matches none of the operation numbers (1 to 4) that the saving
// page tests.
int32_t SaveOperation()
{
    APIMenuFlow* flow = Flow();
    return flow ? flow->saveOperation : 0;
}

void Show(GUIDrawObject* object, bool shown)
{
    if (object)
        FrameworkGUIObject_SetShown(object, shown);
}

bool IsText(const GUIDrawObject* object, const void*)
{
    return dynamic_cast<const GUIText*>(object) != nullptr;
}

// The static_cast holds because IsText accepts only objects that really are GUIText. The result is
// null when the tree has no text.
GUIText* FirstText(GUIDrawObject* root)
{
    return root ? static_cast<GUIText*>(GUIDrawObject_SearchTree(root, IsText, nullptr)) : nullptr;
}

const char* LabelText(const char* key)
{
    return key ? key : "";
}

} // namespace

// Called from a page's Setup, after the about-to-play reset. The menu kind and labels must agree,
// since ShowStep later picks the menu by kind. With a count of 0 the menus keep their standard
// labels. The ready mark goes last; without it the play event shows nothing.
void FillMessagePage(int32_t kind, int32_t prompts, const char* text, int32_t count, const char* const* labels)
{
    APIMenuFlow* flow = Flow();
    if (!flow)
        return;
    APIMenuPage& page = flow->menuPage;
    page.menuKind = kind;
    page.promptFlags = prompts;
    page.SetText(text);
    page.SetMenuLabels(kind, count, labels);
    page.ready = 1;
}

namespace {

void Fill(int32_t kind, int32_t prompts, const char* text, int32_t count = 0, const char* const* labels = nullptr)
{
    FillMessagePage(kind, prompts, text, count, labels);
}

} // namespace

void APIPageTimer::Start(float seconds)
{
    start = gFrameworkEngine.engineSeconds();
    duration = seconds;
    active = 1;
}

bool APIPageTimer::RunOut() const
{
    return active && gFrameworkEngine.engineSeconds() - start >= duration;
}

// Overrides call this first to keep the Setup call; an override that doesn't must fill the page in
// some other way.
void APIMenuPageImplementation::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    (void)object;
    (void)record;
    if (code == kGUIEventAboutToPlay)
        Setup();
}

// Bit 2 of the prompts page's flags is the permission to go back. Flags of 3 allow it (3 & 2 is
// 2), flags of 1 don't, and the call then does nothing.
void APIMenuPageImplementation::Back()
{
    APIMenuFlow* flow = Flow();
    if (flow && (flow->promptsPage.promptFlags & 2))
        flow->SetSelection(flow->CurrentResult());
}

// The result lives in a different place for each current handler, and for the composite page it
// depends on the mode too. No handler gives -1, while a composite mode without a result gives 0.
// The const_casts are there because GetResult and NextPage are not const.
int32_t APIMenuFlow::CurrentResult() const
{
    const GUIPageHandler* handler = CurrentHandler();
    if (handler == &compositePage) {
        if (compositePage.mode == APIMenuCompositePageHandler::kMessage)
            return const_cast<APIMenuPage&>(menuPage).GetResult();
        if (compositePage.mode == APIMenuCompositePageHandler::kSaveSlots)
            return saveSlotsPage.minusOne;
        return 0;
    }
    if (handler == &menuPage)
        return const_cast<APIMenuPage&>(menuPage).GetResult();
    return handler ? const_cast<GUIPageHandler*>(handler)->NextPage() : -1;
}

// Any handler other than the menu and composite pages takes the value only if it is an
// APIFlowPageHandler; otherwise, or with no handler, the call does nothing.
void APIMenuFlow::SetCurrentResult(int32_t value)
{
    const GUIPageHandler* handler = CurrentHandler();
    if (handler == &compositePage && compositePage.mode == APIMenuCompositePageHandler::kSaveSlots)
        saveSlotsPage.minusOne = value;
    else if (handler == &menuPage || handler == &compositePage)
        menuPage.SetResult(value);
    else if (auto* flowHandler = dynamic_cast<APIFlowPageHandler*>(const_cast<GUIPageHandler*>(handler)))
        flowHandler->SetResult(value);
}

// Answers 1 for a state outside 0 to kStateCount - 1 and for one with no implementation, so
// callers need no check of their own.
int32_t APIMenuPage::GetTransition(int32_t state)
{
    APIMenuFlow* flow = Flow();
    if (!flow || state < 0 || state >= kStateCount || !flow->implementations[state])
        return 1;
    return flow->implementations[state]->GetTransition();
}

void APIMenuPage::BindClip()
{
    // A name's position is its index in layout, so the order must agree with constants such as
    // kFullScreen and kTitle.
    static const char* const kLayoutNames[kLayouts] = {"Top",        "Middle", "Bottom",   "FullScreen", "TopHalf",
                                                        "BottomHalf", "Title",  "Quarter1", "Quarter3"};
    shownObject = page;
    if (!page)
        return;
    clip = GUIDrawObject_FindInTree(page, "APIMenuPageClip");
    for (int32_t i = 0; i < kLayouts; ++i)
        layout[i] = GUIDrawObject_FindInTree(page, kLayoutNames[i]);
    // A child that is missing or of another class leaves a null menu, which the later steps test
    // for.
    triMenu = dynamic_cast<GUIMenu*>(GUIDrawObject_FindInTree(page, "TriMenu"));
    yesNoMenu = dynamic_cast<GUIMenu*>(GUIDrawObject_FindInTree(page, "YesNoMenu"));
    okMenu = dynamic_cast<GUIMenu*>(GUIDrawObject_FindInTree(page, "OKMenu"));
    PickEntries();
}

void APIMenuPage::PickEntries()
{
    // The built entries of each menu, counted from the first of its window.
    auto entry = [](GUIMenu* menu, int32_t n) -> GUIDrawObject* {
        return menu ? menu->VisibleAt(menu->firstShownEntry + n) : nullptr;
    };
    for (int32_t i = 0; i < 3; ++i)
        triEntries[i] = entry(triMenu, i);
    for (int32_t i = 0; i < 2; ++i)
        yesNoEntries[i] = entry(yesNoMenu, i);
    okEntry = entry(okMenu, 0);
}

void APIMenuPage::SetText(const char* text)
{
    if (auto* object = dynamic_cast<GUIText*>(layout[kFullScreen]))
        GUIText_SetKey(object, text ? text : "");
}

// Works in two passes: the standard labels go back on all three menus, then the caller's labels
// replace those of the chosen kind. The first pass keeps a label such as "Delete File" from
// staying on the yes/no menu when the next page gives none.
void APIMenuPage::SetMenuLabels(int32_t kind, int32_t count, const char* const* labels)
{
    PickEntries(); // the menus are built again each time they are about to play
    auto label = [](GUIDrawObject* entry, const char* text) {
        if (GUIText* t = FirstText(entry))
            GUIText_SetKey(t, LabelText(text));
    };
    label(okEntry, "GEN_OK");
    label(yesNoEntries[0], "GEN_YES");
    label(yesNoEntries[1], "GEN_NO");
    label(triEntries[0], "GEN_YES");
    label(triEntries[1], "GEN_NO");
    label(triEntries[2], "GEN_CANCEL");
    // A kind without a menu gets no entry list, which stops the loop below before it starts.
    GUIDrawObject* const* entries = kind == kMenuYesNo ? yesNoEntries
                                    : kind == kMenuTri ? triEntries
                                    : kind == kMenuOK  ? &okEntry
                                                       : nullptr;
    const int32_t size = kind == kMenuYesNo ? 2 : kind == kMenuTri ? 3 : 1;
    // Bounded by both the caller's count and the menu's size: three labels for a yes/no menu set
    // only the first two. A null label within the count blanks its entry.
    for (int32_t i = 0; entries && labels && i < count && i < size; ++i)
        label(entries[i], labels[i]);
}

GUIMenu* APIMenuPage::MenuOfKind() const
{
    switch (menuKind) {
    case kMenuOK:
        return okMenu;
    case kMenuYesNo:
        return yesNoMenu;
    case kMenuTri:
        return triMenu;
    default:
        return nullptr;
    }
}

// Reached from the play event and again from the "PageFadedUp" label, so it must bear being run
// twice. It works only from the filled fields and changes none of them.
void APIMenuPage::ShowStep()
{
    auto* text = dynamic_cast<GUIText*>(layout[kFullScreen]);
    const char* shown = text ? text->DisplayText() : nullptr;
    // An empty text is hidden, which is how a page with "" shows no message.
    Show(layout[kFullScreen], shown && *shown);
    Show(layout[kTitle], false);
    Show(MenuOfKind(), true);
    APIMenuFlow* flow = Flow();
    // With kPromptsUnchanged the prompts page keeps the flags and prompts of the page before.
    if (!flow || promptFlags == kPromptsUnchanged)
        return;
    APIMenuPromptsPageHandler& prompts = flow->promptsPage;
    prompts.promptFlags = promptFlags;
    // Bit i stands for prompt i: flags of 1 show only the first prompt, flags of 3 the first two.
    for (int32_t i = 0; i < APIMenuPromptsPageHandler::kPrompts; ++i)
        Show(prompts.prompts[i], (promptFlags >> i & 1) != 0);
    if (prompts.page)
        PlayEngine::SetDisplay(prompts.page, false, 2, false);
}

// For a kind without a menu the focus stays as it is, except kMenuNoneFocusPage, which gives it to
// the page object itself.
void APIMenuPage::FocusStep()
{
    GUIDrawObject* focus = menuKind == kMenuNoneFocusPage ? shownObject : MenuOfKind();
    if (focus)
        PlayEngine::SetInputFocus(focus);
}

// Does the shared page's own work first and then hands the event to the implementation, so
// implementations deal only with what is special to them. Without an implementation the event is
// ignored.
void APIMenuPage::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    if (!implementation)
        return;
    APIMenuFlow* flow = Flow();
    if (code == kGUIEventAboutToPlay) {
        PlayEngine::ClearFocus();
        for (GUIDrawObject* o : layout)
            Show(o, false);
        for (GUIMenu* m : {triMenu, yesNoMenu, okMenu})
            Show(m, false);
        // If Setup then fills nothing, ready stays 0 and the play event leaves the texts and menus
        // hidden.
        ready = 0;
        menuKind = kMenuNone;
    } else if (code == kGUIEventPlay && ready) {
        ShowStep();
        FocusStep();
        if (GUIDrawObject* text = layout[kFullScreen]) {
            const bool skinned = flow && flow->skinFlag && flow->currentPage >= 15;
            const float plain[4] = {63, 191, 255, 255}, skin[4] = {192, 186, 154, 255};
            for (int32_t i = 0; i < 4; ++i)
                text->colour[i] = skinned ? skin[i] : plain[i];
        }
    }
    // Must come after the reset above: on the about-to-play event this call runs Setup, and a
    // later reset would wipe what it filled.
    implementation->HandleGUIEvent(object, code, data);
    if (code == kGUIEventInputFirst + 6) {
        // A page without a menu gets no Select, even though the input event arrives.
        if (GUIMenu* menu = MenuOfKind())
            implementation->Select(menu->AbsoluteSelection(0));
    } else if (code == kGUIEventInputFirst + 7) {
        implementation->Back();
    } else if (code == kGUIEventTimelineLabel) {
        // dynamic_cast needs a class pointer, so the raw data is taken as EventData first; a
        // record of another kind gives null and the label is ignored.
        const auto* label = data ? dynamic_cast<TimelineEventData*>(static_cast<EventData*>(data)) : nullptr;
        const char* name = label && label->event ? label->event->Name() : nullptr;
        if (name && GUIName_Equals(name, "PageFadedUp")) {
            ShowStep();
            FocusStep();
        } else if (name && GUIName_Equals(name, "PageFinished")) {
            implementation->PageFinished();
        }
    }
}

// Warnings before the game starts.
namespace {
struct WarningRow {
    const char* text;
    int32_t kind;
    int32_t prompts;
    const char* labels[2];
};
// The row number is the value of gAPIStartupWarning, and the methods below test rows 0 to 3 by
// number, so moving rows changes which choices and timers apply to them.
const WarningRow kWarnings[] = {
    {"%s File Corrupted", kMenuYesNo, 1, {"Delete File", "GEN_CONTINUEWITHOUTSAVING"}},
    {"GEN_CONFIRMDELETE", kMenuYesNo, 1, {"GEN_YES", "GEN_NO"}},
    {"GEN_DELETING", kMenuNone, 0, {nullptr, nullptr}},
    {"PC_DELETECOMPLETE", kMenuNone, 0, {nullptr, nullptr}},
    {"Storage Full", kMenuYesNo, 1, {"GEN_CONTINUEWITHOUTSAVING", "Manage Data"}},
    {"Storage Full INodes", kMenuYesNo, 1, {"GEN_CONTINUEWITHOUTSAVING", "Manage Data"}},
};
constexpr int32_t kWarningCount = int32_t(sizeof kWarnings / sizeof kWarnings[0]);

// Shared by both ways out: a warning number without a row, found in Setup, and the end of the
// second timed message.
void StartupDone()
{
    gAPIStartupWarning = -1;
    Request(0);
    gFrameworkThing.startupState.store(5);
}
} // namespace

void APIPage_PreStartupSaveWarning::Setup()
{
    // Reads the number afresh on each Setup, which is why changing it and requesting state 3 again
    // is enough to change the message. A number without a row ends the warnings and leaves the
    // page unfilled.
    const int32_t index = gAPIStartupWarning;
    if (index < 0 || index >= kWarningCount) {
        requested = -1;
        StartupDone();
        return;
    }
    const WarningRow& row = kWarnings[index];
    const int32_t labels = row.labels[0] ? 2 : 0;
    Fill(row.kind, row.prompts, row.text, labels, row.labels);
}

// Runs the two timed messages. Row 2 stays for one second, then row 3 is requested and the timer
// starts again; a second later the warnings end. The else-if chain lets one event take only one
// step, so row 3 can't end in the event that began it.
void APIPage_PreStartupSaveWarning::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code == kGUIEventPlay && requested != -1) {
        gAPIStartupWarning = requested;
        requested = -1;
        Request(3);
    } else if (code == kGUIEventTime && gAPIStartupWarning == 2 && timer.RunOut()) {
        gAPIStartupWarning = 3;
        Request(3);
        timer.Start(1.0f);
    } else if (code == kGUIEventTime && gAPIStartupWarning == 3 && timer.RunOut()) {
        timer.active = 0;
        StartupDone();
    }
}

// Row 0 leads to the confirmation (choice 0) or to state 25 (choice 1). In row 1, choice 0 starts
// the timed messages and choice 1 returns to row 0. Rows 2 and 3 ignore input and move by timer
// alone.
void APIPage_PreStartupSaveWarning::Select(int32_t index)
{
    if (gAPIStartupWarning == 0) {
        if (index == 0) {
            gAPIStartupWarning = 1;
            Request(3);
        } else if (index == 1) {
            Request(25);
        }
    } else if (gAPIStartupWarning == 1) {
        if (index == 0) {
            gAPIStartupWarning = 2;
            Request(3);
            timer.Start(1.0f);
        } else if (index == 1) {
            gAPIStartupWarning = 0;
            Request(3);
        }
    }
}

void APIPage_QuitToWindows::Setup()
{
    // Flags of 3 include the bit that Back tests, so the page can be left by Back as well as by
    // "No".
    Fill(kMenuYesNo, 3, "PCSTRING_SUREEXITTOWINDOWS");
    SetResult(5);
}

void APIPage_QuitToWindows::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    APIMenuFlow* flow = Flow();
    // Entry 1 is the one Select treats as going back, so accepting without moving the cursor
    // doesn't quit.
    if (code == kGUIEventPlay && flow && flow->menuPage.yesNoMenu)
        flow->menuPage.yesNoMenu->SetSelection(0, 1, true); // the cursor on "No"
}

void APIPage_QuitToWindows::Select(int32_t index)
{
    if (index == 1) {
        Back();
        return;
    }
    if (index != 0)
        return;
    if (!gEngineFrontEndGUI) {
        gFrameworkEngine.requestQuit();
        return;
    }
    if (APIMenuFlow* flow = Flow()) {
        APIMenuPromptsPageHandler& prompts = flow->promptsPage;
        // Besides hiding the prompts, zero flags make Back do nothing while the quit is under way.
        prompts.promptFlags = 0;
        for (GUIDrawObject* prompt : prompts.prompts)
            Show(prompt, false);
        if (prompts.page)
            PlayEngine::SetDisplay(prompts.page, false, 2, false);
    }
    gAPIQuitThroughSplash = 1;
    Request(2);
}

int32_t APIPage_Serialising::GetTransition()
{
    const FrameworkSave* save = Save();
    return save && save->state != 0 ? 1 : 0;
}

// Starts both timers at once, so the least time includes the half-second wait before the request.
// A text is chosen only while the save state is 0; otherwise it is empty and ShowStep hides it.
void APIPage_Serialising::Setup()
{
    const FrameworkSave* save = Save();
    const int32_t op = SaveOperation();
    const char* text = "";
    if (save && save->state == 0)
        text = op == 1 || op == 4 ? "PC_GAMELOADING" : op == 3 ? "PC_GAMESAVING" : "";
    Fill(kMenuNone, 0, text);
    phase = 0;
    shortTimer.Start(0.5f);
    minimumTimer.Start(gAPISavingMinimumTime);
    // Switched off again when the page finishes or when kEventMenuFlowExists arrives.
    RySaveCoreSetActive(RySave.core, 1);
    if (op == 2 || op == 3 || (save && save->state == 0))
        APIMenuFlow_ShowSaveLogo(Flow());
}

// Moves phase along on time events: 0 waits for the short timer, 1 for the save core's finish, 2
// for the least time, and -1 is idle. With a least time of 3 seconds, a save finished after 1
// second leaves at 3; one finished after 5 leaves on the next time event.
void APIPage_Serialising::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code != kGUIEventTime)
        return;
    FrameworkSave* save = Save();
    if (phase == 0 && shortTimer.RunOut()) {
        // Set before the request goes out, because HandleEvent accepts a finish only in phase 1
        // and would drop one that came during IssueIO.
        phase = 1;
        shortTimer.active = 0;
        // The main data saved from the menus over a used slot: the slot's old
        // items go, but only once the new save is whole, so a save cut short
        // leaves the old game loadable.
        if (save && SaveOperation() == 3 && FrameworkSaveCore_SlotInUse() && save->saveData.file == 0 &&
            save->state != 1)
            FrameworkSaveCore_ReplaceSlot();
        if (save)
            save->IssueIO();
    } else if (phase == 2 && minimumTimer.RunOut()) {
        minimumTimer.active = 0;
        phase = -1;
        RySaveCoreSetActive(RySave.core, 0);
        if (gGameFramework)
            FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventSaveResult, &finished);
        // State 0 follows only when a save object exists, its state is not 0 and there are no
        // results; all else, a missing save object included, goes to the result state 27.
        Request(save && save->state != 0 && !FrameworkSaveCore_HasResults() ? 0 : 27);
    }
}

int32_t APIPage_Serialising::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == kEventMenuFlowExists) {
        phase = -1;
        RySaveCoreSetActive(RySave.core, 0);
    } else if (type == kEventSaveCoreFinished && phase == 1) {
        if (const auto* record = dynamic_cast<FrameworkSaveFinishedData*>(event)) {
            // Copied because the result is passed on only later, when the least time has run out.
            finished.operation = record->operation;
            finished.fileSet = record->fileSet;
            finished.fileIndex = record->fileIndex;
            if (record->operation >= 1 && record->operation <= 3)
                phase = 2; // the external utility's finish leaves the page waiting
        }
    }
    return 1;
}

void APIMenuFlow_ShowSaveLogo(APIMenuFlow* flow)
{
    if (!flow)
        return;
    APIPage_AnimatingSaveLogo& logo = flow->animatingSaveLogo;
    GUIDrawObject* system = PlayEngine::roots[PlayEngine::kSystemRoot];
    if (!logo.logo || !system)
        return;
    // The logo is moved before it plays, so it already hangs under the system root when playback
    // starts.
    logo.takenOut = 1;
    GUIDrawObject_MoveUnder(logo.logo, system);
    PlayEngine::StartPlay(logo.logo, true, 1, 0.0f, -1.0f, -1);
}

// Clears the table first, so a second call neither leaks the old pages nor lists them twice. The
// index into the table is the state number.
void APIMenuFlow_CreateImplementations(APIMenuFlow* flow)
{
    if (!flow)
        return;
    APIMenuFlow_DeleteImplementations(flow);
    auto* serialising = new APIPage_Serialising;
    flow->implementations[3] = new APIPage_PreStartupSaveWarning;
    flow->implementations[13] = new APIPage_QuitToWindows;
    flow->implementations[26] = serialising;
    APIMenuFlow_CreateSaveDevicePages(flow);
    // Comes after all pages are made, so the listening ones of the save-device road are entered
    // too. Empty slots give a null cast and are skipped.
    if (gGameFramework)
        for (APIMenuPageImplementation* page : flow->implementations)
            if (auto* listener = dynamic_cast<IFrameworkEventListener*>(page))
                CMListBase::PushBack(&gGameFramework->listeners, listener);
}

// Each page leaves the listener list and the menu page before it is deleted, or both would keep a
// pointer to freed memory. The loop takes the slots by reference so that they end up null, which
// makes a second call harmless.
void APIMenuFlow_DeleteImplementations(APIMenuFlow* flow)
{
    if (!flow)
        return;
    for (APIMenuPageImplementation*& page : flow->implementations) {
        if (auto* listener = dynamic_cast<IFrameworkEventListener*>(page))
            if (gGameFramework)
                FrameworkListenerList_Remove(&gGameFramework->listeners, listener);
        if (flow->menuPage.implementation == page)
            flow->menuPage.implementation = nullptr;
        delete page;
        page = nullptr;
    }
}

} // namespace FrameworkAPIMenu
