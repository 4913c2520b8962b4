/*
 * Passes engine events to the framework's listeners and drives its imposed states, including the
 * message raised when no active port has a controller left. Each update first tries to find a pad
 * for the lost port, then runs the pad check, then ticks the states and removes those whose
 * handler returns zero. Rendering sends a frame message to the current state, or picks one if
 * there is none.
 */
#include "gameapi/framework/FrameworkSystemMenus.h"

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/ImposedStateMessage.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rystring.h"

BaseThing* gGameGUIThing = nullptr;

void FrameworkEvent_ForwardEngineEvent(uint32_t code, RyApiEventData* event)
{
    if (!gGameFramework)
        return;
    // The engine's records are not the framework's: the pad and save records
    // are copied into the framework's forms, the rest go as plain records.
    if (const auto* pad = dynamic_cast<RyApiPadEventData*>(event)) {
        // The record lives on this stack frame, so a listener must not keep its address after the
        // dispatch returns.
        FrameworkPadEventData data;
        data.port = int32_t(pad->port);
        data.pad = int32_t(pad->pad);
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, code, &data);
    } else if (const auto* finished = dynamic_cast<RyApiEventFinishedSerialisingData*>(event)) {
        FrameworkSaveFinishedData data;
        data.operation = finished->command;
        data.fileSet = finished->fileSet;
        data.fileIndex = finished->fileIndex;
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, code, &data);
    } else if (auto* own = dynamic_cast<FrameworkEventData*>(event)) {
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, code, own);
    } else {
        // A null event also ends up here, since dynamic_cast of null gives null; listeners then
        // receive a default record instead of a null pointer.
        FrameworkEventData data;
        if (event) {
            data.type = event->type;
            data.channelMask = event->channelMask;
        }
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, code, &data);
    }
}

ImposedState* GameFramework_CreateBaseImposedState()
{
    auto* state = new ImposedState(1000);
    state->pauseFlag = 1;
    return state;
}

void FrameworkImposePadChecker::Check()
{
    if ((checkFlags & kShowing) || !gGameFramework || !gGameFramework->CanPlayerJoin())
        return;
    // One connected pad on an active port is enough to hold the message back. Missing ports count
    // only while kLost is set, and the last one wins: with ports 0 and 2 both empty, missing ends
    // as 2.
    int32_t connected = 0, missing = -1;
    for (int32_t port = 0; port < 4; ++port) {
        if (!RyPadPorts[port].active)
            continue;
        if (RyPadGetSlot(uint32_t(port), 0) >= 0)
            ++connected;
        else if (checkFlags & kLost)
            missing = port;
    }
    if (connected || missing < 0)
        return;
    lostPort = missing;
    // Adding one makes the number shown start at 1, so pad 0 reads as 1. It is passed twice
    // because the "dd" format takes two numbers.
    const int32_t n = RyPadGetSlot(uint32_t(missing), 1) + 1;
    char text[ImposedStateMessage::kTextSize];
    GUIText_FormatWith(text, sizeof text, gControllerMessageText, "dd", n, n);
    ImposedStateMessage* message = ImposedStateMessage_ShowForPad(&gGameFramework->impose, text, 5, 0, -1);
    message->anyInput = 1;
    message->closeEvent = kEventControllerMessageClosed;
    // Makes later checks return early instead of raising another message on each update, and turns
    // on the pad search in Update.
    checkFlags |= kShowing;
    if (GameGUIThing* gui = GameGUIThing::Instance()) {
        // Records whether the GUI's bit 4 was set before the next line clears it, replacing any
        // value saved earlier.
        checkFlags = (checkFlags & ~kSavedGUIFlag) | (gui->guiFlags & 4u ? kSavedGUIFlag : 0u);
        gui->guiFlags &= ~4u;
    }
}

void FrameworkImpose::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
    if ((padChecker.checkFlags & FrameworkImposePadChecker::kShowing) && padChecker.lostPort >= 0) {
        // One bit per pad already assigned to a port: pads 0 and 2 give 5. The range check keeps
        // the shift inside the 32-bit word.
        uint32_t inUse = 0;
        for (int32_t port = 0; port < 4; ++port) {
            const int32_t pad = RyPadGetSlot(uint32_t(port), 1);
            if (pad >= 0 && pad < 32)
                inUse |= 1u << pad;
        }
        const int32_t pad = RyPadFindLearnedInput(inUse, 0x1A, nullptr, nullptr, 0);
        if (pad >= 0)
            RyPadAssign(padChecker.lostPort, pad);
    }
    padChecker.Check();
    for (ImposedState* s = states.First(); s;) {
        // Read before the handler runs, because s may be removed before the loop moves on.
        ImposedState* next = CSListHeader<ImposedState>::Next(s);
        if (!s->HandleMessage(kImposedTick))
            Remove(s, 1);
        s = next;
    }
}

void FrameworkImpose::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    (void)data;
    (void)registration;
    (void)parameter;
    // The call returns right after picking, so a newly picked state gets its frame message here
    // from the next render on.
    if (!current) {
        PickCurrent();
        return;
    }
    if (!current->HandleMessage(kImposedFrame))
        Remove(current, 1);
}
