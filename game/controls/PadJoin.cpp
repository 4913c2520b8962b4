/*
 * Finds a newly pressed input device a port to join on, and carries an unknown controller through
 * the controls overlay first. GamePads_FindJoiningPad assigns the device: a known layout is
 * returned at once, while an unknown one pauses the game and leaves its port pending in gPadJoin.
 * GamePads_ControllerMenuStep then runs the overlay, whose answer either confirms the port for a
 * later search or unassigns it. GamePads_JoinStep turns a successful search into a queued player
 * and marks the port, which GamePads_CheckPorts later activates.
 */
#include "game/controls/PadJoin.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/hud/HudSteps.h"
#include "game/levels/GameWorld.h"
#include "game/app/PlayFrame.h"
#include "game/controls/ControlsOverlay.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/controls/GamePadPlayers.h"
#include "game/controls/GamePads.h"
#include "game/controls/PadSlotRecord.h"
#include "game/sound/GameSfx.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/ryctrl.h"

PadJoinRecord gPadJoin;

namespace {
constexpr int32_t kJoinSound = 69;
constexpr int32_t kSaveLoaded = 2;

// A device that has just pressed its join button for the port, outside the mask. This is the
// engine's new-device search; slots it reports outside its records count as none.
bool FindNewDevice(int32_t port, uint32_t mask, int32_t* device)
{
    int32_t slot = -1;
    // The output is written only on success, so a caller's -1 survives a failed search. The range
    // check also keeps the slot usable as a bit number in the callers' masks.
    if (!RyPadFindNewDevice(port, 0, &slot, mask) || slot < 0 || slot >= RY_PAD_SLOTS)
        return false;
    *device = slot;
    return true;
}

bool HeldByPlayer(const RyPadRecord* record)
{
    // No record counts as not held, which is what lets an empty port qualify for a join.
    if (!record)
        return false;
    for (const CharacterInstance* c : PlayerSlots)
        if (c && GamePad_SlotRecord(c->typeBlock.control) == record)
            return true;
    return false;
}

// The engine record of the device on the port (disconnected ones too); null without one.
RyPadRecord* PortRecord(int32_t port)
{
    const int32_t slot = RyPadGetSlot(uint32_t(port), 1);
    // The limit is the record table's size because the slot is only an index here; code that
    // builds device masks checks against RY_PAD_SLOTS instead.
    return slot >= 0 && slot < RY_PAD_RECORDS ? &RyPadRecords[slot] : nullptr;
}

bool Listed(const RyPadRecord* record, RyPadRecord* const* list, int32_t count)
{
    for (int32_t k = 0; list && k < count; ++k)
        if (list[k] == record)
            return true;
    return false;
}

bool FrameworkPaused() { return gGameFramework && gGameFramework->frame.paused != 0; }
} // namespace

// Answers with the lowest inactive port that has a press. Unlike GamePads_FindJoiningPad it
// assigns nothing, and both outputs may be null.
int32_t Pads_GetJoinRequest(int32_t* port, RyPadRecord** pad)
{
    // Devices already playing on a port cannot ask to join.
    uint32_t playing = 0;
    // One bit per device, not per port: pad 4 on an active port sets 0x10.
    for (const RyPadPort& p : RyPadPorts)
        if (p.active && p.pad >= 0 && p.pad < RY_PAD_SLOTS)
            playing |= 1u << p.pad;
    for (int32_t p = 0; p < RY_PAD_PORT_COUNT; ++p) {
        int32_t slot = -1;
        if (RyPadPorts[p].active || !FindNewDevice(p, playing, &slot))
            continue;
        if (port)
            *port = p;
        if (pad)
            *pad = &RyPadRecords[slot];
        return 1;
    }
    return 0;
}

void GamePads_ClearJoinRecord()
{
    gPadJoin.pendingPort = kNoJoinPort;
    gPadJoin.confirmedPort = kNoJoinPort;
}

void GamePads_ResetJoinState() { Player_ClearJoinQueue(); }

int32_t GamePads_FindJoiningPad(int32_t* device, RyPadRecord** pad, int32_t* port, int32_t exclusionMode,
                                RyPadRecord* const* exclusion, int32_t count)
{
    if (port)
        *port = -1;
    // A confirmed port stays stored through this return, so an accepted controller joins on a call
    // made after the pause has ended.
    if (!RyPadWindowActive || FrameworkPaused())
        return 0;
    uint32_t inUse = 0;
    // In exclusion mode the mask stays 0: only the record now on each port is compared with the
    // list, and no device is barred from the search.
    if (!exclusionMode)
        for (int32_t p = 0; p < RY_PAD_PORT_COUNT; ++p) {
            const int32_t slot = RyPadGetSlot(uint32_t(p), 1);
            if (slot >= 0 && slot < RY_PAD_SLOTS && HeldByPlayer(&RyPadRecords[slot]))
                inUse |= 1u << slot;
        }
    for (int32_t i = 0; i < RY_PAD_PORT_COUNT; ++i) {
        const RyPadRecord* current = PortRecord(i);
        const bool candidate = exclusionMode ? !Listed(current, exclusion, count) : !HeldByPlayer(current);
        if (!candidate)
            continue;
        // Outside exclusion mode a press counts only while the area index is -1. The overlay test
        // keeps a second unknown controller from replacing the pending port.
        if ((gCurrentAreaIndex == -1 || exclusionMode) && !ControlsOverlay_IsOpen()) {
            int32_t found = -1;
            if (FindNewDevice(i, inUse, &found)) {
                // The assignment is made before the layout is known; a cancelled overlay undoes it
                // with device -1.
                RyPadAssign(i, found);
                if (RyPadHasKnownLayout(found, i)) {
                    if (device)
                        *device = found;
                    if (pad)
                        *pad = &RyPadRecords[found];
                    if (port)
                        *port = i;
                    return 1;
                }
                // An unknown controller: the game pauses while the player sets it up.
                GameThing_RequestPause(KuboGameThing_Instance(), i, 1);
                ControlsOverlay_Open(2, i, i, 0);
                if (gPadJoin.controllerMenuId != 0xFFFFFFFFu)
                    Menu_Push(gPadJoin.controllerMenuId, 0);
                gPadJoin.pendingPort = int8_t(i);
            }
        }
        // This test lies outside the area condition, so an accepted controller can still join once
        // an area is entered. The port is cleared before the device is checked, so one answer is
        // used at most once.
        if (gPadJoin.confirmedPort == i) {
            const int32_t chosen = ControlsOverlay_GetPortDevice(i);
            gPadJoin.confirmedPort = kNoJoinPort;
            if (chosen < 0 || chosen >= RY_PAD_RECORDS)
                return 0;
            if (device)
                *device = chosen;
            if (pad)
                *pad = &RyPadRecords[chosen];
            if (port)
                *port = i;
            return 1;
        }
    }
    return 0;
}

void GamePads_OnControllerResult(int32_t result)
{
    // Any other overlay result leaves the port pending and the game paused.
    if (gPadJoin.pendingPort == kNoJoinPort || (result != kOverlayAccepted && result != kOverlayCancelled))
        return;
    if (result == kOverlayAccepted)
        gPadJoin.confirmedPort = gPadJoin.pendingPort;
    else
        RyPadAssign(gPadJoin.pendingPort, -1);
    // With the port cleared, a repeated answer returns early and no second resume is requested.
    gPadJoin.pendingPort = kNoJoinPort;
    GameThing_RequestResume(KuboGameThing_Instance(), 1, 1);
}

int32_t GamePads_ControllerMenuUpdate(float frameTime)
{
    const int32_t result = ControlsOverlay_Update(PortRecord(0), PortRecord(1), frameTime);
    GamePads_OnControllerResult(result);
    return result;
}

int32_t GamePads_ControllerMenuStep()
{
    if (gPadJoin.pendingPort == kNoJoinPort)
        return 0;
    // Closed some other way (the pause's end closes it): the assignment is cancelled.
    if (!ControlsOverlay_IsOpen()) {
        GamePads_OnControllerResult(kOverlayCancelled);
        return 0;
    }
    // The game is paused meanwhile: the overlay runs on the real frame time.
    GamePads_ControllerMenuUpdate(gGameFramework ? gGameFramework->frame.rawFrameTime : Game_FrameTime);
    // Also 1 on the frame in which the overlay gave its answer.
    return 1;
}

void GamePads_JoinStep(FrameworkEventData* event)
{
    // The queue is emptied for whatever event arrives, before its type is checked.
    GamePads_ResetJoinState();
    auto* request = dynamic_cast<FrameworkEventDataStartPressedRequest*>(event);
    if (!request || request->minusOne != -1)
        return;
    int32_t device = -1, port = -1;
    RyPadRecord* pad = nullptr;
    if (!GamePads_FindJoiningPad(&device, &pad, &port, 0, nullptr, 0))
        return;
    Player_QueueJoin(pad);
    // A known controller already has this assignment; repeating it also covers the device chosen
    // in the overlay.
    RyPadAssign(port, device);
    RyPadInputLatch();
    gPadPlayers.inputLock = 0;
    gPlayerJoin.words[0] = gPlayerJoin.words[1] = 0;
    // Port 1 gives mask 2. GamePads_CheckPorts reads bits 0 and 1 only.
    gPadJoin.activePortMask |= 1u << port;
    if (gCurrentWorld)
        gCurrentWorld->joinedPlayer = 1;
    GameSfx_Play(kJoinSound, nullptr, 0);
    request->answer = 1;
}

// The save layer's finished event: a load marks player 1 as having given input; a load of the main
// file set also refreshes the status display.
void GamePads_OnInputEvent(FrameworkEventData* event)
{
    const auto* finished = dynamic_cast<const FrameworkSaveFinishedData*>(event);
    if (!finished || finished->operation != kSaveLoaded)
        return;
    // The next GamePads_CheckPorts clears this byte again if port 0 has no record or is not
    // active.
    gPadJoin.hasInput[0] = 1;
    if (finished->fileSet == 0) {
        StatusHud_RefreshCounters();
        StatusHud_Reset(1);
        FrontEnd_StatusLoaded();
    }
}

void GamePads_CheckPorts()
{
    GamePads_ResetJoinState();
    const uint32_t buttons = gPadMasks[1] | gPadMasks[19] | gPadMasks[20] | gPadMasks[2] | gPadMasks[3];
    // Directions count only when newly pressed, whereas the buttons above also count while held.
    const uint32_t directions = gPadMasks[8] | gPadMasks[9] | gPadMasks[10] | gPadMasks[11];
    for (int32_t i = 0; i < 2; ++i) {
        // Activation comes before the active test, so a port newly in the mask can register input
        // in the same call.
        if (gPadJoin.activePortMask & (1u << i))
            RyPadActivatePort(i);
        const RyPadRecord* record = PortRecord(i);
        // Losing the device or the active state is what resets the byte; a frame without input
        // leaves it set.
        if (!record || !RyPadPorts[i].active) {
            gPadJoin.hasInput[i] = 0;
            continue;
        }
        // Only a pad with the analogue bit tells its input this way.
        if (record->flags & RY_PAD_FLAG_ACTIVE)
            if (((record->buttons | record->pressed) & buttons) || (record->pressed & directions))
                gPadJoin.hasInput[i] = 1;
    }
}
