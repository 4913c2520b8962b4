// The flow's page handlers bound to their GUI pages, its per-frame step, its
// reset and its registration with the GUI.

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkFade.h"
#include "gameapi/framework/OptionsSnapshot.h"
#include "gameapi/framework/FrameworkSystemPages.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/ImposedStateMessage.h"
#include "gameapi/gui/PlayEngine.h"

// Any value other than -1 makes APIMenuFlow::ReturnState answer 3, ahead of its other results.
int32_t gAPIStartupWarning = -1;

namespace FrameworkAPIMenu {

namespace {

// A null root gives null, so the Bind methods can chain lookups through pages that may be absent.
GUIDrawObject* Below(GUIDrawObject* root, const char* name)
{
    return root ? GUIDrawObject_FindInTree(root, name) : nullptr;
}

// Null is ignored, which lets the composite page switch clips it may not have found.
void Show(GUIDrawObject* object, bool shown)
{
    if (object)
        FrameworkGUIObject_SetShown(object, shown);
}

// The first page of that name in the GUI's user collections.
GUIPage* FindUserPage(const char* name)
{
    return PlayEngine::FindPage(name);
}

} // namespace

int32_t APISaveSlotsPage::GetTransition(int32_t state)
{
    (void)state;
    return 0; // the list is always entered through the fade
}

// Translates two timeline labels into kEventMenuFade: "FadedIn" sends value 0 and "FadedOutEnd"
// sends 1. Other labels send nothing.
void APIMenuFadePageHandler::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)object;
    if (code == kGUIEventTimelineLabel) {
        // The untyped pointer is first taken as its EventData base, then checked by dynamic_cast.
        // Null data or another kind of event gives a null label and ends the call.
        const auto* label = data ? dynamic_cast<TimelineEventData*>(static_cast<EventData*>(data)) : nullptr;
        if (!label || !label->event)
            return;
        FrameworkEventAPIMenuFadeData fade;
        if (GUIName_Equals(label->event->Name(), "FadedIn"))
            fade.value = 0;
        else if (GUIName_Equals(label->event->Name(), "FadedOutEnd"))
            fade.value = 1;
        else
            return;
        // The event data is a local, so the pointer passed here is valid just for the duration of
        // this call.
        SendToFramework(kEventMenuFade, &fade);
    } else if (code == kGUIEventDisplayFinished && shown && shown->stopFrame >= 0.0f) {
        // Leaving its slot: back to the first frame for the next fade.
        shown->time = 0.0f;
        shown->SetChildrenFrame(0.0f);
    }
}

void APISplashPage::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    (void)object;
    (void)data;
    // Reacts to the single input code at offset 6. The shared gFrameworkEventData is passed
    // because this event fills in no data of its own.
    if (code == kGUIEventInputFirst + 6)
        SendToFramework(kEventSplashAccepted, &gFrameworkEventData);
}

// Tries the API-prefixed names first and turns to the plain names when none of them is found. One
// hit settles the set: if the page has just APISelectPrompt, prompts[0] is set, the other three
// are null and "SelectPrompt" is not looked up.
void APIMenuPromptsPageHandler::Bind()
{
    static const char* const kNames[2][kPrompts] = {
        {"APISelectPrompt", "APICancelPrompt", "APIOtherPrompt", "APIAdjustPrompt"},
        {"SelectPrompt", "CancelPrompt", "OtherPrompt", "AdjustPrompt"},
    };
    for (const auto& names : kNames) {
        // The |= below does not short-circuit, so each prompt is assigned even after a hit and no
        // pointer from an earlier Bind or the first name set survives.
        bool any = false;
        for (int32_t i = 0; i < kPrompts; ++i)
            any |= (prompts[i] = Below(page, names[i])) != nullptr;
        if (any)
            break;
    }
}

// Asks the page that the current mode stands for. Without a flow or a mode the answer is 1, while
// the save slots answer 0.
int32_t APIMenuCompositePageHandler::GetTransition(int32_t state)
{
    APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return 1;
    if (mode == kMessage)
        return flow->menuPage.GetTransition(state);
    if (mode == kSaveSlots)
        return flow->saveSlotsPage.GetTransition(state);
    return 1;
}

// Gathers clips that belong to separate pages under this page's PageClip, so that Handle can
// switch between them by visibility alone.
void APIMenuCompositePageHandler::Bind()
{
    APIMenuFlow* flow = gAPIMenuFlow;
    pageClip = Below(page, "PageClip");
    messageClip = flow ? Below(flow->menuPage.page, "APIMenuPageClip") : nullptr;
    GUIDrawObject_MoveUnder(messageClip, pageClip);
    if (GUIPage* slots = FindUserPage("SaveSlotsPage")) {
        slotClip = Below(slots, "SaveSlotsPageClip");
        GUIDrawObject_MoveUnder(slotClip, pageClip);
    }
    if (GUIPage* skinned = FindUserPage("SaveSlotsPage_Skinned")) {
        // The skinned page shares the handler that the composite page forwards to, so both layouts
        // work on the same save slot state.
        if (flow)
            skinned->handler = &flow->saveSlotsPage;
        skinnedClip = Below(skinned, "SaveSlotsPageClip");
        GUIDrawObject_MoveUnder(skinnedClip, pageClip);
    }
}

// Switches the clips before forwarding the event, so the inner handler already finds its own clip
// shown. The switch also happens without a flow; the forwarding does not.
void APIMenuCompositePageHandler::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    APIMenuFlow* flow = gAPIMenuFlow;
    if (code == kGUIEventAboutToPlay) {
        if (mode == kMessage) {
            Show(messageClip, true);
            Show(slotClip, false);
            Show(skinnedClip, false);
        } else if (mode == kSaveSlots) {
            // The skin needs both the flag and its clip. With skinFlag set but skinnedClip null
            // this is false, and the plain slot clip is shown instead.
            const bool skinned = flow && flow->skinFlag && skinnedClip;
            Show(messageClip, false);
            Show(skinnedClip, skinned);
            Show(slotClip, !skinned);
        }
    }
    if (!flow)
        return;
    if (mode == kMessage)
        flow->menuPage.Handle(object, code, data);
    else if (mode == kSaveSlots)
        flow->saveSlotsPage.Handle(object, code, data);
}

void APIMenuFlow::TakeOutLogo()
{
    GUIDrawObject* logo = animatingSaveLogo.logo;
    GUIDrawObject* system = PlayEngine::roots[PlayEngine::kSystemRoot];
    // A logo with any other parent stays where it is.
    if (logo && system && logo->parent == system)
        GUIDrawObject_Detach(logo);
}

void APIMenuFlow::ImposeState()
{
    // A non-null imposedState means one is already up, so repeated calls do not stack a second.
    if (imposedState || !gGameFramework)
        return;
    imposedState = new ImposedState(0);
    imposedState->pauseFlag = 0; // the GUI keeps running and drawing its pages
    // The state receives the address of this flow's member, so the flow must not move or die while
    // the state can still use it.
    imposedState->ownerSlot = &imposedState;
    gGameFramework->impose.Impose(imposedState);
}

// The first condition that holds wins: with a startup warning and an ended movie the result is 3,
// not 5.
int32_t APIMenuFlow::ReturnState() const
{
    if (gAPIStartupWarning != -1)
        return 3;
    if (gGameFramework && gGameFramework->movieEnded)
        return 5;
    return deviceChanged ? 17 : 0;
}

// Rebuilds the state table, then joins the flow to the framework's listeners and binds the clips
// of its pages.
void APIMenuFlow::BuildPages()
{
    for (GUIPageHandler*& handler : pages)
        handler = nullptr;
    struct Row {
        int32_t state;
        GUIPageHandler* handler;
    };
    const Row own[] = {{2, &splashPage},     {4, &pressStartScreen}, {5, &mainMenuScreen},
                       {6, &optionsPage},    {8, &trailersPage},     {9, &levelSelectPage},
                       {10, &networkMenuScreen}, {11, &serverListPage}, {12, &leaderboardPage}};
    // The composite page fills the states from 3 up before the rows overwrite their own. State 4
    // thus ends as pressStartScreen, 7 stays composite, and 0 and 1 stay null. Swapping the loops
    // would lose the rows from 4 up.
    for (int32_t state = 3; state < kStateCount; ++state)
        pages[state] = &compositePage;
    for (const Row& row : own)
        pages[row.state] = row.handler;

    APIMenuFlow_CreateImplementations(this);
    if (gGameFramework) {
        // The list works on the listener base, whose address may differ from the flow's, so
        // removal and insertion must use this same pointer.
        auto* listener = static_cast<IFrameworkEventListener*>(this);
        // Removing first keeps the flow listed once when the pages are built again, and moves it
        // to the end.
        FrameworkListenerList_Remove(&gGameFramework->listeners, listener);
        CMListBase::PushBack(&gGameFramework->listeners, listener);
    }
    menuPage.BindClip();
    // Null when the bound object is not a GUIPage; the fade handler and Reset both test for that.
    fadePage.shown = dynamic_cast<GUIPage*>(fadePage.page);
    fadePage.fadePoly = Below(fadePage.page, "FadePoly");
    fadeClip = fadePage.shown;
    animatingSaveLogo.logoPage = dynamic_cast<GUIPage*>(animatingSaveLogo.page);
    animatingSaveLogo.logo = Below(animatingSaveLogo.page, "SaveLogoClip");
    compositePage.Bind();
    promptsPage.Bind();
}

namespace {

// Compares addresses along the list before appending, so registration can be repeated without
// listing a handler twice.
void ListOnce(GUIPageHandler* handler)
{
    for (GUIPageHandler* h = gGUIPageHandlers.First(); h; h = CSListHeader<GUIPageHandler>::Next(h))
        if (h == handler)
            return;
    gGUIPageHandlers.Append(handler);
}

} // namespace

void APIMenuFlow::RegisterPageHandlers()
{
    // The four functions are registered together, so finding the first one stands for them all.
    if (!GUIEventFunctions_Find("OnSaveSlotsMenuGetCount")) {
        GUIEventFunctions_Register("OnSaveSlotsMenuGetCount", APISaveSlots_OnGetCount);
        GUIEventFunctions_Register("OnSaveSlotsMenuEntry", APISaveSlots_OnEntry);
        GUIEventFunctions_Register("OnSaveSlotsMenu", APISaveSlots_OnMenu);
        GUIEventFunctions_Register("OnSaveOptionsMenu", APISaveOptions_OnMenu);
    }
    GUIPageHandler* const order[] = {&menuPage,     &saveSlotsPage,     &fadePage,        &promptsPage,
                                     &compositePage, &animatingSaveLogo, &pressStartScreen, &mainMenuScreen,
                                     &trailersPage, &levelSelectPage,   &networkMenuScreen, &optionsPage,
                                     &leaderboardPage, &serverListPage};
    for (GUIPageHandler* handler : order)
        ListOnce(handler);
}

// The splash handler is absent from the order in RegisterPageHandlers and has to be listed through
// this call.
void APIMenuFlow::ListSplashHandler() { ListOnce(&splashPage); }

void APIMenuFlow::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
    // The save step runs just for the flow that is the framework's own member; a flow object
    // standing apart does not step it as well.
    if (gGameFramework && &gGameFramework->apiMenuFlow == this)
        gGameFramework->save.Update();
    // Request 23 selects the save slots and any other request the message page. Request 7, for
    // example, gives kMessage and takes implementations[7] below.
    if (requestedPagePointer == &compositePage)
        compositePage.pendingMode = requestedPage == 23 ? APIMenuCompositePageHandler::kSaveSlots
                                                        : APIMenuCompositePageHandler::kMessage;
    // The range test guards the table index; a request of -1 leaves the previous implementation in
    // place.
    if (requestedPagePointer == &compositePage && requestedPage != 23 && requestedPage >= 0 &&
        requestedPage < kStateCount)
        menuPage.implementation = implementations[requestedPage];
    // A pending mode is consumed once, before ApplySelection, because GetTransition and Handle
    // choose their page by mode.
    if (compositePage.pendingMode != APIMenuCompositePageHandler::kNone) {
        compositePage.mode = compositePage.pendingMode;
        compositePage.pendingMode = APIMenuCompositePageHandler::kNone;
    }
    ApplySelection();
}

// Clears the flow's fields and the display before sending the event, so whoever receives it finds
// the flow already reset.
void APIMenuFlow::Reset()
{
    currentPage = -1;
    pendingPage = -1;
    saveOperation = 0;
    deviceChanged = 0;
    PlayEngine::ClearDisplay(-1);
    if (fadeClip)
        PlayEngine::DoPageAction(fadeClip, 0);
    TakeOutLogo();
    SendToFramework(kEventMenuFlowExists, &gFrameworkEventData);
}

void RegisterGUICallbacks()
{
    GUIEventFunctions_Register("GUIOkayContinue", PageResumeOnAccept);
    GUIEventFunctions_Register("OnGUIEventFrameworkFade", OnGUIEventFrameworkFade);
    GUIEventFunctions_Register("OnGUIEventSystemPage", OnGUIEventSystemPage);
    GUIEventFunctions_Register("OnGUIEventBigMessage", BigMessage_OnGUIEvent);
    Options_RegisterGUICallbacks();
    if (APIMenuFlow* flow = gAPIMenuFlow)
        flow->RegisterPageHandlers();
    // Find looks up names registered above, so these assignments must follow the registrations,
    // and BindPageFunctions comes after both.
    PlayEngine::fadePageFunction = GUIEventFunctions_Find("OnGUIEventFrameworkFade");
    PlayEngine::systemPageFunction = GUIEventFunctions_Find("OnGUIEventSystemPage");
    if (GameGUIThing* gui = GameGUIThing::Instance())
        gui->BindPageFunctions();
}

} // namespace FrameworkAPIMenu
