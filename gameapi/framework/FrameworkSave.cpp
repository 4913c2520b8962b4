/*
 * Takes save and load requests, steers them through the API menu flow and queues the matching
 * transfer with the save core. Request notes the file in pendingRequest, resets saveData and picks
 * a menu selection; IssueIO turns the flow's saveOperation into a queued operation. HandleEvent
 * learns the outcome: after a failure kRetryOnClose becomes kRetryDue when the menu closes, and
 * Update then asks again. A pendingRequest of -1 means no file is waiting.
 */
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rysavecore.h"

namespace {

// The global pointer serves only while no framework exists; callers test the result for null.
FrameworkAPIMenu::APIMenuFlow* Flow()
{
    return gGameFramework ? &gGameFramework->apiMenuFlow : gAPIMenuFlow;
}

} // namespace

bool FrameworkSave::Free() const
{
    return !(saveFlags & (kSavingOff | kPlayWithoutSaving)) && !RySaveCoreBusy();
}

int32_t FrameworkSave::Request(int32_t active, int32_t argument, int32_t kind)
{
    // Cleared before the refusal test, so even a refused request drops a retry that waits for the
    // menu to close.
    saveFlags &= ~kRetryOnClose;
    if (!Free() || (saveFlags & kBlocked))
        return 0;
    FrameworkAPIMenu::APIMenuFlow* flow = Flow();
    // Kind 0 leaves the flow's operation as it was, which lets a retry repeat it.
    if (kind != 0 && flow)
        flow->saveOperation = kind;
    // The first waiting file keeps its place: with 5 pending, a request for 7 leaves 5 here.
    if (pendingRequest == -1)
        pendingRequest = argument;
    auto resetRecord = [&] {
        saveData.buffer = nullptr;
        saveData.spare[0] = saveData.spare[1] = 0;
        saveData.progress = -1.0f;
        saveData.file = argument;
        saveData.size = 0;
    };
    if (active == 1) {
        if (FrameworkSaveCore_CurrentSlot() >= 0 && !FrameworkSaveCore_HasResults()) {
            state = 1;
            resetRecord();
            if (flow)
                flow->SetSelection(26);
            return 1;
        }
        // Without a slot the main save data goes through the menus.
        if (argument == 0)
            Request(0, 0, 0);
        return 0;
    }
    state = active;
    resetRecord();
    if (flow) {
        if (flow->saveOperation != 1) {
            RySaveClearErrors();
            flow->SetSelection(gFrameworkEngine.saveCoreExternalUtility() ? 22 : 15);
        } else {
            flow->SetSelection(26);
        }
    }
    return 1;
}

int32_t FrameworkSave::RequestKind3(int32_t argument)
{
    RySaveClearErrors();
    return Request(1, argument, 3);
}

int32_t FrameworkSave::RequestLoad(int32_t argument)
{
    return Request(1, argument, 4);
}

void FrameworkSave::Update()
{
    // Nothing sets the device check on this system; it is let go.
    saveFlags &= ~kCheckDevice;
    if (!(saveFlags & kRetryDue) || RySaveIsBusy() != 0)
        return;
    saveFlags &= ~kRetryDue;
    FrameworkAPIMenu::APIMenuFlow* flow = Flow();
    // IssueIO queues nothing for operation 6, so the retry runs as 3.
    if (flow && flow->saveOperation == 6)
        flow->saveOperation = 3;
    if (pendingRequest == 0)
        Request(0, 0, 0);
    else
        Request(1, pendingRequest, 0);
}

void FrameworkSave::IssueIO()
{
    // Listeners get the record itself before it is read below, so a buffer or size they fill in is
    // what gets queued.
    if (gGameFramework)
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventSaveRequestStart, &saveData);
    FrameworkAPIMenu::APIMenuFlow* flow = Flow();
    switch (flow ? flow->saveOperation : 0) {
    case 3:
        if (saveData.file == 0)
            FrameworkSaveCore_SetProgress(saveData.progress);
        FrameworkSaveCore_Queue(3, saveData.buffer, saveData.file, saveData.size);
        break;
    case 1:
    case 4:
        FrameworkSaveCore_Queue(2, saveData.buffer, saveData.file, saveData.size);
        break;
    case 2:
        FrameworkSaveCore_Queue(1, saveData.buffer, saveData.file, saveData.size);
        break;
    default:
        break;
    }
}

int32_t FrameworkSave::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    switch (type) {
    case kEventSaveResult: {
        const auto* finished = dynamic_cast<FrameworkSaveFinishedData*>(event);
        if (!finished)
            break;
        const int32_t w = finished->operation;
        // A failure is the core's result bits, whatever the engine is doing:
        // the pending file is kept for the retry when the menu closes.
        if (w == 2 || w == 3) {
            // With 5 pending, a failed operation 3 keeps 5 and arms the retry; a success for file
            // set 5 resets it to -1, while one for 7 leaves 5 waiting.
            if (FrameworkSaveCore_HasResults())
                saveFlags |= kRetryOnClose;
            else if (finished->fileSet == pendingRequest)
                pendingRequest = -1;
        }
        if (w == 7 && pendingRequest != 0)
            saveFlags |= kRetryOnClose;
        break;
    }
    case kEventSaveErrorAcknowledged: // the menu closed
        // This only marks the retry as due; Update issues it once the save system is idle.
        if ((saveFlags & kRetryOnClose) && pendingRequest != -1) {
            saveFlags &= ~kRetryOnClose;
            saveFlags |= kRetryDue;
        }
        break;
    case kEventSaveCancel:
        pendingRequest = -1;
        break;
    default:
        break;
    }
    return 1;
}
