#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/rymaths.h"

FrameworkThing gFrameworkThing;
uint8_t gFrameworkBlink = 0;
FrameworkSave* gFrameworkSave = nullptr;
uint32_t* gFrameworkStartRequest = nullptr;
FrameworkImpose* gFrameworkImpose = nullptr;
FrameworkLanguageSelect* gFrameworkLanguageSelect = nullptr;
FrameworkScreenGrabThing* gFrameworkScreenGrab = nullptr;

FrameworkImpose::FrameworkImpose()
{
    thingFlags |= kThingRunsUnderPages;
}

FrameworkImpose::~FrameworkImpose() = default;

int32_t FrameworkImpose::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    (void)type;
    (void)event;
    return 1;
}

static int32_t SendSystemUI(uint8_t shown)
{
    if (!gGameFramework)
        return 1;
    FrameworkEventUserSystemUIData data;
    data.shown = shown;
    return FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventSystemUI, &data);
}

int32_t FrameworkImpose::Impose(ImposedState* state)
{
    FrameworkScreenGrabThing* grab = gFrameworkScreenGrab;
    const bool first = current == nullptr;
    if (!current && grab && gFrameworkEngine.systemMenuMode() == -1 && grab->state == FrameworkScreenGrabThing::kNoGrab) {
        grab->grabMode = state->grabMode;
        grab->state = FrameworkScreenGrabThing::kGrabRequested;
    }

    states.Append(state);
    state->SetState(kImposedStarted);

    const bool grabPending = grab && (grab->state == FrameworkScreenGrabThing::kGrabRequested ||
                                      grab->state == FrameworkScreenGrabThing::kGrabbing);
    if (!grabPending) {
        ImposedState* best = nullptr;
        for (ImposedState* s = states.First(); s; s = CSListHeader<ImposedState>::Next(s))
            if (!best || s->priority > best->priority)
                best = s;
        if (best != current) {
            if (current)
                current->SetState(kImposedNotCurrent);
            current = best;
            current->SetState(kImposedCurrent);
        }
    }

    if (first) {
        gFrameworkEngine.streamPlayerPause();
        gFrameworkEngine.destroyPlacedSounds(gLevelContainerManager ? gLevelContainerManager->globalContainer
                                                                    : nullptr);
        gFrameworkEngine.soundReleaseAll();
        for (int32_t pad = 0; pad < 4; ++pad)
            if (gFrameworkEngine.padActive(pad))
                gFrameworkEngine.padStopRumble(pad);
    }
    return SendSystemUI(1);
}

int32_t FrameworkImpose::Remove(ImposedState* state, int32_t deleteState)
{
    state->SetState(kImposedStopped);
    if (current == state)
        current = nullptr;
    states.Unlink(state);
    if (deleteState)
        delete state;
    if (states.count == 0) {
        if (gFrameworkScreenGrab)
            gFrameworkScreenGrab->state = FrameworkScreenGrabThing::kNoGrab;
        gFrameworkEngine.streamPlayerResume();
    }
    return SendSystemUI(0);
}

int32_t FrameworkImposePadChecker::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    switch (type) {
    case kEventControllerMessageClosed:
        checkFlags &= ~kShowing;
        break;
    case kEventLostControllerCleared:
        checkFlags &= ~kLost;
        break;
    case kEventPadDisconnected:
        if (gFrameworkEngine.padPresent(static_cast<FrameworkPadEventData*>(event)->pad))
            checkFlags |= kLost;
        break;
    case kEventPortLostPad:
        if (gFrameworkEngine.padActive(static_cast<FrameworkPadEventData*>(event)->port))
            checkFlags |= kLost;
        break;
    default:
        break;
    }
    return 1;
}

FrameworkScreenGrabThing::FrameworkScreenGrabThing() = default;

void FrameworkScreenGrabThing::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)parameter;
    const int32_t id = registration ? *registration : 0;
    if (state == kGrabRequested && id == 5651) {
        if (!suppressRequest)
            gFrameworkEngine.captureFrame(captureTarget, grabMode != 0);
        state = kGrabbed;
    } else if (state == kGrabbed && id == 5501) {
        gFrameworkEngine.drawScreenGrab(this);
    }
}
FrameworkScreenGrabThing::~FrameworkScreenGrabThing() = default;

FrameworkSave::FrameworkSave() : IFrameworkEventListener(0x1041000)
{
    saveFlags &= ~(0x1Eu | 0xC0u);
}

void FrameworkSave::Start(int32_t first, int32_t second)
{
    gFrameworkEngine.saveCoreStart(&saveData, first, second);
    while (gFrameworkEngine.saveCoreBusy())
        gFrameworkEngine.sleep(100);
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, this);
    if (gFrameworkEngine.refuseSaves())
        saveFlags |= kRefusesRequests;
}

int32_t FrameworkSave::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    switch (type) {
    case kEventSaveCancel:
        pendingRequest = -1;
        break;
    case kEventSaveResult: {
        const auto* result = static_cast<FrameworkSaveResultData*>(event);
        const bool failed = result->status == 2 || result->status == 3;
        if (failed && !gFrameworkEngine.saveInProgress()) {
            if (result->request == pendingRequest)
                pendingRequest = -1;
            else
                saveFlags |= kErrorShown;
        }
        if (result->status == 7 && pendingRequest != 0)
            saveFlags |= kErrorShown;
        break;
    }
    case kEventSaveErrorAcknowledged:
        if ((saveFlags & kErrorShown) && pendingRequest != -1) {
            saveFlags &= ~kErrorShown;
            saveFlags |= kErrorAcknowledged;
        }
        break;
    default:
        break;
    }
    return 1;
}

void FrameworkThing::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    (void)registration;
    (void)parameter;
    gFrameworkEngine.processPopups(this);
    GameFramework* framework = gGameFramework;
    if (!framework || !framework->frame.guiInput || !data || !data->pads || !data->pads[0])
        return;
    gFrameworkEngine.guiUpdateInput(data->pads[0], data->frameTime);
    gFrameworkBlink = RyFMod(gFrameworkEngine.engineSeconds(), 0.2f) < 0.1f ? 1 : 0;
}

void FrameworkThing::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    (void)registration;
    (void)parameter;
    GameFramework* framework = gGameFramework;
    if (!framework || !framework->frame.guiInput)
        return;
    gFrameworkEngine.drawScreen(data ? data->paused : 0);
}
