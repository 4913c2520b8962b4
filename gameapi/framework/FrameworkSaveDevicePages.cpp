// The message pages on the way to a save or a load: sign-in, device, slot
// enumeration, data creation, the external utility, slot confirmation,
// playing without saving, and the result and retry pages.
#include "gameapi/framework/FrameworkSystemPages.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIStringTable.h"
#include "ry2api/rycore/rysavecore.h"

namespace FrameworkAPIMenu {

// Says why page 19 is up, and so where its first entry leads: 0 for a player who is not signed in,
// 1 after a failed device choice, with 2 handled like 1. At -1 that entry requests nothing.
int32_t gAPIMissingReason = -1;
const char* const kAPILoadFailureText =
    "NOT FOR RELEASE: Your save data is corrupt (probably from an earlier build) - you need to delete it from the XMB.";

namespace {

// Page 30 waits for the first of these, pages 16 and 22 for the second, pages 18 and 19 for the
// third.
constexpr uint32_t kEventSaveDeviceChosen = 0x1000003;
constexpr uint32_t kEventSaveSlotsEnumerated = 0x1000005;
constexpr uint32_t kEventSignInChanged = 0x1000007;

// Null while there is no game framework, so callers test the pointer before use.
FrameworkSave* Save()
{
    return gGameFramework ? &gGameFramework->save : nullptr;
}

// Leaves the wanted state with the flow, which changes page later in its own update. Without a
// flow the request is dropped.
void Request(int32_t state)
{
    if (APIMenuFlow* flow = gAPIMenuFlow)
        flow->SetSelection(state);
}

// Without a flow this is 0, which matches none of the operations the pages test for, so they take
// their default branch.
int32_t Operation()
{
    return gAPIMenuFlow ? gAPIMenuFlow->saveOperation : 0;
}

int32_t ReturnState()
{
    return gAPIMenuFlow ? gAPIMenuFlow->ReturnState() : 0;
}

// Back to the current handler's result without the prompt test: pages that
// show no cancel prompt still leave this way on an outcome.
void GoBack()
{
    if (APIMenuFlow* flow = gAPIMenuFlow)
        flow->SetSelection(flow->CurrentResult());
}

bool SaveFreeAndOpen()
{
    const FrameworkSave* save = Save();
    return save && save->Free() && !(save->saveFlags & FrameworkSave::kBlocked);
}

// The error bits are cleared before the request; the result pages choose text and next state by
// them and would otherwise report an earlier operation's failure.
void SaveRequest()
{
    RySaveClearErrors();
    if (FrameworkSave* save = Save())
        save->Request(1, 0, 3);
}

void LoadRequest()
{
    if (FrameworkSave* save = Save())
        save->Request(1, 0, 4);
}

// The yes/no menu's cursor on its second entry, "No".
void CursorOnNo()
{
    GUIMenu* menu = gAPIMenuFlow ? gAPIMenuFlow->menuPage.yesNoMenu : nullptr;
    if (!menu)
        return;
    // The selected state is dropped before the cursor moves and set again after it. Moved first,
    // the cursor would already have left the entry that has to lose the state.
    menu->SetEntrySelected(false, -1, 0, false);
    menu->SetSelection(0, 1, true);
    menu->SetEntrySelected(true, -1, 0, false);
}

// Framework events also arrive while another page shows, so a page that acts on them has to check
// that it is the one on screen.
bool IsCurrentImplementation(const APIMenuPageImplementation* page)
{
    return gAPIMenuFlow && gAPIMenuFlow->menuPage.implementation == page;
}

} // namespace

int32_t APIPage_NeedSignIn::GetTransition()
{
    return Operation() == 1 ? 2 : 0;
}

// The page passes the player on as soon as it plays, without input. Operation 3 needs a sign-in,
// operation 4 looks at the save object instead, and 7 goes to page 25 either way.
void APIPage_NeedSignIn::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code != kGUIEventPlay)
        return;
    const bool signedIn = gFrameworkEngine.playerSignedIn();
    switch (Operation()) {
    case 7:
        Request(25);
        break;
    case 3:
        if (signedIn) {
            SaveRequest();
        } else {
            // Set before page 19 is requested, because that page decides by it where to go and
            // whether a sign-in ends it.
            gAPIMissingReason = 0;
            Request(19);
        }
        break;
    case 4:
        // A busy or blocked save object is treated like one with nothing to load.
        if (SaveFreeAndOpen())
            LoadRequest();
        else
            Request(20);
        break;
    case 1:
        // The start-up load does not insist on a sign-in: without one it goes on to the main menu,
        // page 5.
        Request(signedIn ? 15 : 5);
        break;
    default:
        break;
    }
}

// Without a ready device the road still goes on to the slots, with the no-device flag set. The
// exception is a save on a core that may create data, which goes to page 21.
void APIPage_NeedDevice::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code != kGUIEventPlay)
        return;
    if (gFrameworkEngine.saveCoreDeviceReady()) {
        Request(16);
    } else if (gFrameworkEngine.saveCoreCreateAllowed() && Operation() == 3) {
        Request(21);
    } else {
        if (FrameworkSave* save = Save())
            save->saveFlags |= FrameworkSave::kNoDevice;
        Request(16);
    }
}

void APIPage_NeedSlot::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code != kGUIEventPlay)
        return;
    // Set before the call, so that an answer arriving during it is not ignored.
    waiting = 1;
    FrameworkSaveCore_Enumerate();
}

// Takes one answer for each play of the page: the answer or a flow reset ends the wait, and later
// enumerations, such as the one page 22 waits for, pass by.
int32_t APIPage_NeedSlot::HandleEvent(uint32_t type, FrameworkEventData*)
{
    if (type == kEventMenuFlowExists) {
        waiting = 0;
    } else if (type == kEventSaveSlotsEnumerated && waiting) {
        if (gAPIMenuFlow)
            gAPIMenuFlow->TakeOutLogo();
        const int32_t op = Operation();
        // A load with no used slot goes to the no-saves page, 20. With one used slot the same load
        // reaches the slot list, 23.
        if (op == 4 && FrameworkSaveCore_NoSlotUsed()) {
            Request(20);
        } else if (op == 1) {
            Request(5);
            if (gAPIMenuFlow)
                gAPIMenuFlow->saveOperation = 0;
        } else {
            Request(23);
        }
        waiting = 0;
    }
    return 1;
}

void APIPage_DeviceChanged::Setup()
{
    // Neither the text nor the device choice's label has a bank text here.
    static const char* const kLabels[2] = {"", "GEN_CONTINUEWITHOUTSAVING"};
    FillMessagePage(kMenuYesNo, 1, "", 2, kLabels);
}

void APIPage_DeviceChanged::Select(int32_t index)
{
    if (index != 0)
        Request(25);
}

void APIPage_SignIn::Setup()
{
    FillMessagePage(kMenuNoneFocusPage, 0, "");
    // The result is the state that backing out leads to; GoBack and the base Back go there.
    SetResult(ReturnState());
}

void APIPage_SignIn::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code == kGUIEventPlay)
        waiting = 1;
}

// The event says that the sign-in changed, not which way, so the state is asked again here. A save
// request with the player signed out ends on page 19 with reason 0.
int32_t APIPage_SignIn::HandleEvent(uint32_t type, FrameworkEventData*)
{
    if (type == kEventMenuFlowExists) {
        waiting = 0;
        return 1;
    }
    if (type != kEventSignInChanged || !waiting)
        return 1;
    waiting = 0;
    const bool signedIn = gFrameworkEngine.playerSignedIn();
    const int32_t op = Operation();
    if (op == 1) {
        Request(signedIn ? 15 : 5);
    } else if (op == 7) {
        Request(25);
    } else if (signedIn) {
        if (op == 3)
            SaveRequest();
        else if (op == 4)
            LoadRequest();
    } else {
        gAPIMissingReason = 0;
        Request(19);
    }
    return 1;
}

void APIPage_MissingRequirement::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    // Waits for a sign-in from when it shows.
    if (code == kGUIEventPlay)
        waiting = 1;
}

// For reason 0 the first entry goes to the sign-in page, for 1 and 2 it looks for a device again.
// The second entry offers playing without saving during a save and otherwise backs out.
void APIPage_MissingRequirement::Select(int32_t index)
{
    if (index == 0) {
        if (gAPIMissingReason == 0)
            Request(18);
        else if (gAPIMissingReason == 1 || gAPIMissingReason == 2)
            Request(15);
    } else if (index == 1) {
        if (Operation() == 3)
            Request(25);
        else
            Back();
    }
}

// Leaves whether or not the cancel prompt shows. The wait ends first, so that a later sign-in does
// not pull the flow back to page 14.
void APIPage_MissingRequirement::Back()
{
    waiting = 0;
    Request(ReturnState());
}

int32_t APIPage_MissingRequirement::HandleEvent(uint32_t type, FrameworkEventData*)
{
    // Page 14 is entered again rather than the save requested here, so that the choice by
    // operation stays in one place.
    if (type == kEventSignInChanged && waiting && gAPIMissingReason == 0 && gFrameworkEngine.playerSignedIn())
        Request(14);
    if (type == kEventSignInChanged || type == kEventMenuFlowExists)
        waiting = 0;
    return 1;
}

void APIPage_NoSaves::Setup()
{
    char text[256];
    GUIText_FormatWith(text, sizeof text, GUIText_LookupText("PC_NODATAAVAILABLE"), "s", GAMENAME ? GAMENAME : "");
    FillMessagePage(kMenuNoneFocusPage, 2, text);
    SetResult(ReturnState());
}

void APIPage_NoSaves::Select(int32_t index)
{
    if (index == 0)
        Request(15);
    else if (index == 1)
        Back();
}

void APIPage_CreateData::Setup()
{
    FillMessagePage(kMenuYesNo, 3, ""); // no text is supplied for it in this build
    SetResult(ReturnState());
}

// The operation becomes 2 before page 26 is requested, since the I/O issued later goes by the
// flow's operation at that time.
void APIPage_CreateData::Select(int32_t index)
{
    if (index == 0) {
        if (gAPIMenuFlow)
            gAPIMenuFlow->saveOperation = 2;
        Request(26);
    } else {
        Request(25);
    }
}

// The work starts while the page is being filled, before it plays. Operation 6 runs the sync with
// cleared error bits; the others let the save object issue its I/O.
void APIPage_ExternalSaveUtility::Setup()
{
    FillMessagePage(kMenuNone, 0, "");
    if (Operation() == 6) {
        RySaveClearErrors();
        RySaveRequestSync();
    } else if (FrameworkSave* save = Save()) {
        save->IssueIO();
    }
    SetResult(ReturnState());
}

int32_t APIPage_ExternalSaveUtility::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    if (!IsCurrentImplementation(this))
        return 1;
    const int32_t op = Operation();
    if (type == kEventSaveCoreFinished) {
        // The finish is sent round again as a result, with the same record, so that the save
        // object hears it too. This page then takes it in the branch below.
        SendToFramework(kEventSaveResult, event);
    } else if (type == kEventSaveResult) {
        // The lowest set bit decides. Bit 1 ends a save on page 25 and bit 2 on the retry page,
        // 29, while a load goes back for both; bit 3 shows the result page. With no bit set,
        // operation 6 stays until the slots are enumerated.
        if (RySaveTestError(1)) {
            if (op == 3)
                Request(25);
            else
                GoBack();
        } else if (RySaveTestError(2)) {
            if (op == 3)
                Request(29);
            else
                GoBack();
        } else if (RySaveTestError(3)) {
            Request(27);
        } else if (op != 6) {
            Request(28);
        }
    } else if (type == kEventSaveSlotsEnumerated && op == 6) {
        GoBack();
    }
    return 1;
}

void APIPage_ConfirmSlot::Setup()
{
    // The page object is kept between visits, so a mark left by an earlier overwrite has to go
    // before the operation is looked at.
    confirmingOverwrite = 0;
    const char* text = "";
    const int32_t op = Operation();
    if (op == 3) {
        confirmingOverwrite = FrameworkSaveCore_SlotInUse() ? 1 : 0;
        text = confirmingOverwrite ? "GEN_CONFIRMOVERWRITE" : "GEN_CONFIRMSAVE";
    } else if (op == 4) {
        text = "GEN_CONFIRMLOAD";
    }
    FillMessagePage(kMenuYesNo, 3, text);
    SetResult(23);
}

void APIPage_ConfirmSlot::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code == kGUIEventPlay && confirmingOverwrite)
        CursorOnNo();
}

void APIPage_ConfirmSlot::Select(int32_t index)
{
    if (index == 0) {
        Request(26);
    } else if (index == 1) {
        // Refusing gives the slot up. If it stayed current, a later save could go straight to the
        // saving page without asking for a slot.
        FrameworkSaveCore_SetCurrentSlot(-1);
        APIMenuPageImplementation::Back();
    }
}

void APIPage_ConfirmSlot::Back()
{
    FrameworkSaveCore_SetCurrentSlot(-1);
    APIMenuPageImplementation::Back();
}

void APIPage_ContinueWithoutSaving::Setup()
{
    // Up to start-up state 4 the flags are 1, which shows no back prompt; from 5 on they are 3 and
    // the player can back out.
    FillMessagePage(kMenuYesNo, gFrameworkThing.startupState.load() > 4 ? 3 : 1, "GEN_CONFIRMDISABLESAVE");
    SetResult(ReturnState());
}

void APIPage_ContinueWithoutSaving::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code == kGUIEventPlay)
        CursorOnNo();
}

// Accepting has two ends: without a start-up warning the game starts, with one the flow closes,
// the start-up moves on to state 5 and saving is blocked. Both then send the cancel event, on
// which the save object forgets its pending file.
void APIPage_ContinueWithoutSaving::Select(int32_t index)
{
    if (index == 1) {
        Back();
        return;
    }
    if (index != 0)
        return;
    FrameworkSave* save = Save();
    if (save)
        save->saveFlags |= FrameworkSave::kPlayWithoutSaving;
    if (gAPIStartupWarning == -1) {
        // The other branch keeps the no-device flag.
        if (save)
            save->saveFlags &= ~FrameworkSave::kNoDevice;
        if (gAPIMenuFlow)
            gAPIMenuFlow->StartGame();
    } else {
        gAPIStartupWarning = -1;
        Request(0);
        gFrameworkThing.startupState.store(5);
        if (save)
            save->saveFlags |= FrameworkSave::kBlocked;
    }
    SendToFramework(kEventSaveCancel, &gFrameworkEventData);
}

void APIPage_SerialisingResult::Setup()
{
    const int32_t op = Operation();
    // The value for a failure is set first and success replaces it with 28. A load with bit 2 set
    // shows the failed text and ends on page 5.
    next = op == 4 ? 5 : 23;
    const char* text = "";
    if (op == 1 || op == 4) {
        if (RySaveTestError(2)) {
            text = "PC_FAILEDTOLOAD";
        } else if (RySaveTestError(3)) {
            text = "GEN_CORRUPTLOAD";
        } else {
            text = "GEN_GAMELOADED";
            next = 28;
        }
    } else if (op == 3) {
        if (RySaveTestError(2)) {
            text = "PC_FAILEDTOSAVE";
        } else {
            text = "GEN_GAMESAVED";
            next = 28;
        }
    }
    FillMessagePage(kMenuNone, 0, text);
    timer.Start(1.0f);
}

void APIPage_SerialisingResult::HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record)
{
    APIMenuPageImplementation::HandleGUIEvent(object, code, record);
    if (code != kGUIEventTime || !timer.RunOut())
        return;
    // Stopped before the request, so that the time events after it do not ask again.
    timer.active = 0;
    // Here 23 stands for "try again" and is not requested as a page: the utility's core gets the
    // retry page, others a repeat for the pending file.
    if (next != 23) {
        Request(next);
        return;
    }
    if (gFrameworkEngine.saveCoreExternalUtility()) {
        Request(29);
    } else if (FrameworkSave* save = Save()) {
        const int32_t argument = save->pendingRequest;
        if (argument == 0)
            save->Request(0, 0, 0);
        else
            save->Request(1, argument, 0);
    }
}

// A flow reset stops the timer, so that a result from before it requests no page.
int32_t APIPage_SerialisingResult::HandleEvent(uint32_t type, FrameworkEventData*)
{
    if (type == kEventMenuFlowExists) {
        timer.active = 0;
        next = 0;
    }
    return 1;
}

void APIPage_AutosaveWarning::Setup()
{
    char text[256];
    // Slots count from 0 and the player sees them from 1: slot 2 reads as 3.
    GUIText_FormatWith(text, sizeof text, GUIText_LookupText("PC_AUTOSAVE_ENABLED"), "d",
                       FrameworkSaveCore_CurrentSlot() + 1);
    FillMessagePage(kMenuOK, 1, text);
    SetResult(ReturnState());
    APIMenuFlow_ShowSaveLogo(gAPIMenuFlow);
}

void APIPage_AutosaveWarning::Select(int32_t index)
{
    if (index == 0 && gAPIMenuFlow)
        gAPIMenuFlow->StartGame();
}

void APIPage_RetrySave::Setup()
{
    if (Operation() == 4)
        FillMessagePage(kMenuNoneFocusPage, 2, kAPILoadFailureText);
    else
        FillMessagePage(kMenuYesNo, 3, "");
    SetResult(ReturnState());
}

void APIPage_ChooseDevice::Setup()
{
    const int32_t op = Operation();
    // A load asks for choice 0, a save for 1, other operations for -1.
    FrameworkSaveCore_ChooseDevice(op == 4 ? 0 : op == 3 ? 1 : -1);
    SetResult(ReturnState());
}

int32_t APIPage_ChooseDevice::HandleEvent(uint32_t type, FrameworkEventData*)
{
    if (type != kEventSaveDeviceChosen)
        return 1;
    // The start-up load goes on to the slots even when the choice failed. For other operations
    // reason 1 makes page 19's first entry look for a device again.
    if (Operation() == 1 || !gFrameworkEngine.saveCoreDeviceChoiceFailed()) {
        Request(16);
    } else {
        gAPIMissingReason = 1;
        Request(19);
    }
    return 1;
}

// The index is the state number that Request takes. States 23, the slot list, and 26, the saving
// page, are not filled here. Each store overwrites the entry, so call it on a flow that does not
// have these pages yet.
void APIMenuFlow_CreateSaveDevicePages(APIMenuFlow* flow)
{
    if (!flow)
        return;
    flow->implementations[7] = new APIPage_OptionsSubMenu;
    flow->implementations[14] = new APIPage_NeedSignIn;
    flow->implementations[15] = new APIPage_NeedDevice;
    flow->implementations[16] = new APIPage_NeedSlot;
    flow->implementations[17] = new APIPage_DeviceChanged;
    flow->implementations[18] = new APIPage_SignIn;
    flow->implementations[19] = new APIPage_MissingRequirement;
    flow->implementations[20] = new APIPage_NoSaves;
    flow->implementations[21] = new APIPage_CreateData;
    flow->implementations[22] = new APIPage_ExternalSaveUtility;
    flow->implementations[24] = new APIPage_ConfirmSlot;
    flow->implementations[25] = new APIPage_ContinueWithoutSaving;
    flow->implementations[27] = new APIPage_SerialisingResult;
    flow->implementations[28] = new APIPage_AutosaveWarning;
    flow->implementations[29] = new APIPage_RetrySave;
    flow->implementations[30] = new APIPage_ChooseDevice;
}

} // namespace FrameworkAPIMenu
