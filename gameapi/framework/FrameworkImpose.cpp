/*
 * Holds the list of states imposed over the running game, makes the one of highest priority
 * current, and quiets music, sounds and rumble when a push finds none current. Impose may first
 * ask the screen grab for a capture; until its Render has passed that request, PickCurrent changes
 * nothing. Remove undoes the quieting once the list is empty, and a deleted state publishes its
 * answer from its destructor. The pad checker, save listener and boot thing work beside this, and
 * gGameFramework is tested for null before it is used.
 */
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkWorldDraw.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkScreens.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/gui/GUIThing.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "ry2api/rysound3/rysoundvoice.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryframeworkwords.h"

FrameworkThing gFrameworkThing;

uint8_t gFrameworkBlink = 0;
FrameworkSave* gFrameworkSave = nullptr;
uint32_t* gFrameworkStartRequest = nullptr;
FrameworkImpose* gFrameworkImpose = nullptr;
FrameworkLanguageSelect* gFrameworkLanguageSelect = nullptr;
FrameworkScreenGrabThing* gFrameworkScreenGrab = nullptr;

int32_t gImposedLastAnswer = 0;

void FrameworkEvent_SendOwned(uint32_t event, FrameworkEventData* record)
{
    FrameworkEventData empty;
    if (gGameFramework)
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, event, record ? record : &empty);
    // The record is gone even when no framework exists to hear the event, so a caller must not
    // touch it again and a listener must not keep its address.
    delete record;
}

ImposedState::~ImposedState()
{
    if (ownerSlot)
        *ownerSlot = nullptr;
    // Stored before the event goes out, so a listener of the completion event can already read it.
    gImposedLastAnswer = answer;
    // Both branches use up the record once. With an event set but answer 2, nothing is sent and
    // the record is just deleted.
    if (completionEvent && answer == 1)
        FrameworkEvent_SendOwned(completionEvent, completionRecord);
    else
        delete completionRecord;
}

int32_t ImposedState::HandleMessage(int32_t message)
{
    (void)message;
    return removal == 0 ? 1 : 0;
}

FrameworkImpose::FrameworkImpose()
{
    thingFlags |= kThingRunsUnderPages;
}

FrameworkImpose::~FrameworkImpose()
{
    // A state whose owner asked for its removal belongs to the list alone.
    current = nullptr;
    while (ImposedState* s = states.First()) {
        // Unlinking first lets the loop advance and keeps a freed state out of the list; states
        // without a removal request are left undeleted for their owners.
        states.Unlink(s);
        if (s->removal)
            delete s;
    }
}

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

// A missing grab object counts as not pending, so states can become current without one.
bool FrameworkImpose::GrabPending() const
{
    const FrameworkScreenGrabThing* grab = gFrameworkScreenGrab;
    return grab && (grab->state == FrameworkScreenGrabThing::kGrabRequested ||
                    grab->state == FrameworkScreenGrabThing::kGrabbing);
}

void FrameworkImpose::PickCurrent()
{
    if (GrabPending())
        return;
    ImposedState* best = nullptr;
    // The strict comparison keeps the earlier of two equals: priorities 1, 9, 9 pick the second
    // entry.
    for (ImposedState* s = states.First(); s; s = CSListHeader<ImposedState>::Next(s))
        if (!best || s->priority > best->priority)
            best = s;
    if (!best || best == current)
        return;
    // The old state hears that it lost its place before the new one is told; after Remove there is
    // no old state to tell.
    if (current)
        current->HandleMessage(kImposedNotCurrent);
    current = best;
    current->HandleMessage(kImposedCurrent);
}

int32_t FrameworkImpose::Impose(ImposedState* state)
{
    FrameworkScreenGrabThing* grab = gFrameworkScreenGrab;
    // Read before PickCurrent can change it. It is also true when states are listed but none is
    // current.
    const bool first = current == nullptr;
    // A frame already grabbed for an earlier push is kept, since a new request needs kNoGrab,
    // which Remove restores with the last state.
    if (!current && grab && g_frameworkMenuState == -1 && grab->state == FrameworkScreenGrabThing::kNoGrab) {
        grab->grabMode = state->pauseFlag;
        grab->state = FrameworkScreenGrabThing::kGrabRequested;
    }

    states.Append(state);
    // Sent before the pick, so a handler sees kImposedStarted ahead of kImposedCurrent.
    state->HandleMessage(kImposedStarted);

    PickCurrent();

    if (first) {
        if (RyMusicCurrent)
            RyStreamPlayerPause(RyMusicCurrent);
        Framework_DestroyPlacedSounds(gLevelContainerManager ? gLevelContainerManager->globalContainer : nullptr);
        RySoundReleaseAll();
        for (int32_t pad = 0; pad < 4; ++pad)
            if (gFrameworkEngine.padActive(pad))
                gFrameworkEngine.padStopRumble(pad);
    }
    return SendSystemUI(1);
}

int32_t FrameworkImpose::Remove(ImposedState* state, int32_t deleteState)
{
    state->HandleMessage(kImposedStopped);
    // No successor is picked here, and the pointer must not outlive the possible delete below.
    if (current == state)
        current = nullptr;
    states.Unlink(state);
    if (deleteState)
        delete state;
    if (states.count == 0) {
        if (gFrameworkScreenGrab)
            gFrameworkScreenGrab->state = FrameworkScreenGrabThing::kNoGrab;
        if (RyMusicCurrent)
            RyStreamPlayerResume(RyMusicCurrent);
    }
    return SendSystemUI(0);
}

int32_t FrameworkImposePadChecker::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    const auto* pad = dynamic_cast<FrameworkPadEventData*>(event);
    switch (type) {
    case kEventControllerMessageClosed:
        checkFlags &= ~kShowing;
        // Bit 4 is cleared and then set again only if kSavedGUIFlag holds it; the other GUI flags
        // stay as they are.
        if (GameGUIThing* gui = GameGUIThing::Instance())
            gui->guiFlags = (gui->guiFlags & ~4u) | (checkFlags & kSavedGUIFlag ? 4u : 0u);
        break;
    case kEventLostControllerCleared:
        checkFlags &= ~kLost;
        break;
    case kEventPadDisconnected: // a pad came: usable when its port has one assigned
        if (pad && RyPadGetSlot(uint32_t(pad->port), 1) >= 0)
            checkFlags |= kLost;
        break;
    case kEventPortLostPad: // a pad was given to a port: usable when it is connected
        if (pad && RyPadGetSlot(uint32_t(pad->port), 0) >= 0)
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
        // The current view copies the frame into the target (the secondary one in grab mode).
        if (!suppressRequest && grabMode != 0)
            RyViewSetCaptureTargetSecondary(captureTarget);
        else if (!suppressRequest)
            RyViewSetCaptureTarget(captureTarget);
        // Advances for a suppressed request too; left at kGrabRequested, it would keep GrabPending
        // true and block PickCurrent.
        state = kGrabbed;
    } else if (state == kGrabbed && id == 5501) {
        FrameworkScreenGrab_Draw(this);
    }
}
FrameworkScreenGrabThing::~FrameworkScreenGrabThing() = default;

FrameworkSave::FrameworkSave() : IFrameworkEventListener(0x1041000)
{
    saveFlags &= ~(0x1Eu | 0xC0u);
}

void FrameworkSave::Start(int32_t first, int32_t second)
{
    // The engine's one core; its staging memory comes from the engine heap, so
    // the save area and the first start word (a cursor on 32-bit builds) are not used.
    (void)first;
    RySaveCoreStartEngine(static_cast<uint32_t>(second));
    // Blocks the caller until the core is idle, and the listener joins only afterwards.
    while (RySaveCoreBusy())
        gFrameworkEngine.sleep(100);
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, this);
    if (RyGetRefuseSaves())
        saveFlags |= kSavingOff;
}

void FrameworkThing::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    (void)registration;
    (void)parameter;
    // Runs ahead of the checks below, so pop-ups are served without GUI input or a pad.
    PopupQueue_ShowNext(this);
    GameFramework* framework = gGameFramework;
    if (!framework || !framework->frame.guiInput || !data || !data->pads || !data->pads[0])
        return;
    const auto* pad = static_cast<const RyPadRecord*>(data->pads[0]);
    // One pad: the stack's second pair of words stays empty.
    MenuStack_UpdateInput(pad->buttons, pad->pressed, 0, 0, data->frameTime, 64, 32, 2048, 256);
    // At 1.25 s the remainder is 0.05, giving 1; at 1.35 s it is 0.15, giving 0. An early return
    // above leaves the last value.
    gFrameworkBlink = RyFMod(gFrameworkEngine.engineSeconds(), 0.2f) < 0.1f ? 1 : 0;
}

void FrameworkThing::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    (void)registration;
    (void)parameter;
    GameFramework* framework = gGameFramework;
    if (!framework || !framework->frame.guiInput)
        return;
    FrameworkThing_DrawScreen(data ? data->paused : 0);
}
