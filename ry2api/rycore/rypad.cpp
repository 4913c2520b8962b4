/*
 * Turns raw pad readings into one record per slot, ties slots to player ports and sends events to
 * registered listeners. The frame update reads each slot, derives presses, stick values and
 * pressures, relinks the ports, marks the records that feed an active port and finally copies them
 * to the port views. While RyPadMultiPort is zero, port 0 follows whichever connected pad shows
 * input; assigning or activating a port switches to separate links for each port. The remaining
 * functions keep a stack for the current port and answer device and key queries, with a neutral
 * result when there is no input context.
 */
#include "ry2api/rycore/rypad.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

RyPadRecord RyPadRecords[RY_PAD_RECORDS];
RyPadRecord RyPadPortViews[RY_PAD_PORT_COUNT];
RyPadPort RyPadPorts[RY_PAD_PORT_COUNT] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
int32_t RyPadPortCount = 2;
uint32_t RyPadMultiPort;
uint8_t RyPadAnyInput;
uint8_t RyPadDeadZoneType;
uint8_t RyPadEdgeSuppression;
RyPadInputContext* RyPadContext;
uint8_t RyPadWindowActive = 1;
uint8_t RyExclusiveMouse = 1;
uint32_t RyMouseButtons[2];
RyApiEventListenerTable RyApiEventListeners;

namespace {

int8_t gCurrentPort;
int8_t gPortStack[32];
int8_t gPortDepth;

struct CurvePoint {
    float x, y;
};
constexpr CurvePoint kPressureCurve[5] = {{0.0f, 0.0f}, {0.5f, 0.1f}, {0.75f, 0.25f}, {0.85f, 0.5f}, {1.0f, 1.0f}};
constexpr uint32_t kRampButtons[4] = {RY_PAD_UP, RY_PAD_DOWN, RY_PAD_LEFT, RY_PAD_RIGHT};
// About 1/300, so a held direction needs some 300 calls of RyPadProcessRecord to reach full ramp.
constexpr float kRampStep = 0.0033333334f;

bool HasInput(const RyPadRecord& r, int sticks)
{
    if (r.buttons)
        return true;
    // 128 is the centre, and a single step away from it counts as input. The dead zone writes
    // filtered values back to these bytes, so drift is ignored only after RyPadProcessRecord has
    // run with a dead zone set.
    for (int k = 0; k < sticks; ++k)
        if (r.sticks[k] != 128)
            return true;
    return false;
}

void HoldPortDevice(int32_t pad)
{
    if (!RyPadContext)
        return;
    if (pad >= 0 && pad < RY_PAD_SLOTS)
        RyPadContext->holdCounters[pad] = 1;
    else
        std::memset(RyPadContext->holdCounters, 1, sizeof RyPadContext->holdCounters);
}

} // namespace

bool RyAddEventCallback(RyEventCallbackFn callback)
{
    RyApiEventListenerTable& t = RyApiEventListeners;
    if (!callback || t.count >= 8)
        return false;
    // A callback entered twice would run twice per event, while a removal takes out a single
    // entry.
    for (int i = 0; i < t.count; ++i)
        if (t.callbacks[i] == callback)
            return false;
    t.callbacks[t.count++] = callback;
    return true;
}

bool RyRemoveEventCallback(RyEventCallbackFn callback)
{
    RyApiEventListenerTable& t = RyApiEventListeners;
    for (int i = 0; i < t.count; ++i) {
        if (t.callbacks[i] != callback)
            continue;
        // Closes the gap and keeps the remaining callbacks in the order they were added.
        for (int j = i + 1; j < t.count; ++j)
            t.callbacks[j - 1] = t.callbacks[j];
        t.callbacks[--t.count] = nullptr;
        return true;
    }
    return false;
}

void RyApiEventSend(uint32_t code, RyApiEventData* data)
{
    const RyApiEventListenerTable& t = RyApiEventListeners;
    // The table is read again at each step, so a callback that adds or removes listeners changes
    // who receives the event being sent.
    for (int i = 0; i < t.count && i < 8; ++i)
        if (t.callbacks[i])
            t.callbacks[i](code, data);
}

void RyPadRecordsReset()
{
    std::memset(RyPadRecords, 0, sizeof RyPadRecords);
    for (RyPadRecord& r : RyPadRecords) {
        // Zero is a valid port, so a cleared record would seem linked to port 0. The sticks need
        // 128 for the same reason: a zero byte means fully left or up.
        r.port = -1;
        r.extraPairOut[0] = r.extraPairOut[1] = 127;
        for (uint8_t& s : r.sticks)
            s = 128;
    }
    for (RyPadPort& p : RyPadPorts)
        p = {-1, 0, 0};
}

void RyPadSetDeadZoneType(uint8_t type)
{
    RyPadDeadZoneType = type;
}

void RyPadApplyDeadZone(int32_t* x, int32_t* y, int32_t d)
{
    // A nonzero type treats each axis alone and stretches the rest, so movement starts from 0 at
    // the zone's edge. With d = 28, 20 becomes 0, 78 becomes 50 * 127 / 100 = 63 and 128 becomes
    // 127. d must stay below 128 or the divisor reaches zero.
    if (RyPadDeadZoneType) {
        for (int32_t* v : {x, y}) {
            if (*v > d)
                *v = (*v - d) * 127 / (128 - d);
            else if (*v < -d)
                *v = (*v + d) * 127 / (128 - d);
            else
                *v = 0;
        }
        return;
    }
    float a = float(*x) / 127.0f;
    float b = float(*y) / 127.0f;
    // -128 / 127 lies just outside the range. Setting it to +1 loses nothing, because a and b
    // serve only for the squared length.
    if (a < -1.0f || a > 1.0f)
        a = 1.0f;
    if (b < -1.0f || b > 1.0f)
        b = 1.0f;
    // Round zone without stretching: with d = 25, (15, 15) has length 21.2 and becomes zero, while
    // (20, 20) has length 28.3 and passes unchanged.
    if (float(d) / 127.0f > std::sqrt(a * a + b * b))
        *x = *y = 0;
}

// Steps up to the first curve point at or above the ramp, without interpolating: 0.6 lands on the
// point at 0.75 and gives 0.25 * 255 = 63. The smallest positive ramp already gives 25.
uint8_t RyPadPressureFromRamp(float ramp)
{
    if (ramp <= 0.0f)
        return 0;
    const float r = ramp > 1.0f ? 1.0f : ramp;
    for (int i = 1; i < 5; ++i)
        if (kPressureCurve[i].x >= r)
            return uint8_t(int(kPressureCurve[i].y * 255.0f));
    return 255;
}

// Meant to run once per reading of a slot, since presses, ramps and stick directions are all
// measured against the preceding call.
void RyPadProcessRecord(RyPadRecord* r)
{
    // Makes both edge masks zero for this call. Buttons held now also count as already seen when
    // suppression ends.
    if (RyPadEdgeSuppression)
        r->previous = r->buttons;
    r->pressed = r->buttons & ~r->previous;
    r->released = r->previous & ~r->buttons;
    // Stored after both masks, which need the older value: previous 0110 and buttons 0011 give
    // pressed 0001 and released 0100.
    r->previous = r->buttons;

    int32_t* v = r->stickValues;
    v[0] = int32_t(r->sticks[0]) - 128;
    // The vertical axes are flipped so that up is positive: byte 0 gives 128 and byte 255 gives
    // -127.
    v[1] = 128 - int32_t(r->sticks[1]);
    v[2] = int32_t(r->sticks[2]) - 128;
    v[3] = 128 - int32_t(r->sticks[3]);
    if (r->deadZone) {
        // The cap keeps the divisor 128 - d in RyPadApplyDeadZone at 1 or more.
        const int32_t d = int32_t(r->deadZone > 127 ? 127 : r->deadZone);
        RyPadApplyDeadZone(&v[0], &v[1], d);
        RyPadApplyDeadZone(&v[2], &v[3], d);
        auto toByte = [](int32_t b) { return uint8_t(b < 0 ? 0 : b > 255 ? 255 : b); };
        // The bytes are rewritten so that HasInput and the direction test below see the filtered
        // sticks too.
        r->sticks[0] = toByte(v[0] + 128);
        r->sticks[1] = toByte(128 - v[1]);
        r->sticks[2] = toByte(v[2] + 128);
        r->sticks[3] = toByte(128 - v[3]);
    }

    // Moves f towards zero by band and stops there instead of changing sign: with band 0.2, 0.5
    // becomes 0.3 and 0.1 becomes 0. Nothing is stretched, so 1.0 ends at 0.8.
    auto toward = [](float f, float band) {
        if (f > 0.0f)
            return f - band > 0.0f ? f - band : 0.0f;
        if (f < 0.0f)
            return f + band < 0.0f ? f + band : 0.0f;
        return 0.0f;
    };
    // The factor is 1/128, so 64 becomes 0.5 and the extremes reach -1 and 1.
    r->leftStick[0] = toward(float(v[0]) * 0.0078125f, r->leftDeadZones[0]);
    r->leftStick[1] = toward(float(v[1]) * 0.0078125f, r->leftDeadZones[1]);
    r->rightStick[0] = toward(float(v[2]) * 0.0078125f, r->rightDeadZones[0]);
    r->rightStick[1] = toward(float(v[3]) * 0.0078125f, r->rightDeadZones[1]);

    // With bit 0 set the pressures come from the reading; otherwise they grow with the time a
    // direction is held and drop to zero on release.
    if (r->flags & 1) {
        std::memcpy(r->pressures, r->suppliedPressures, 4);
    } else {
        for (int k = 0; k < 4; ++k) {
            if (r->buttons & kRampButtons[k]) {
                r->ramps[k] += kRampStep;
                if (r->ramps[k] > 1.0f)
                    r->ramps[k] = 1.0f;
            } else {
                r->ramps[k] = 0.0f;
            }
        }
        // The ramps are ordered up, down, left, right but the pressures left, right, up, down,
        // hence the crossed indexes.
        r->pressures[0] = RyPadPressureFromRamp(r->ramps[2]);
        r->pressures[1] = RyPadPressureFromRamp(r->ramps[3]);
        r->pressures[2] = RyPadPressureFromRamp(r->ramps[0]);
        r->pressures[3] = RyPadPressureFromRamp(r->ramps[1]);
    }
    if (r->flags & 2) {
        r->extraPairOut[0] = r->extraPair[0];
        r->extraPairOut[1] = r->extraPair[1];
    } else {
        r->extraPairOut[0] = r->extraPairOut[1] = 127;
    }

    // Works on the directions stored by the preceding call, so a push appears here one call after
    // it appears in stickDirections.
    r->newStickDirections = r->stickDirections & ~r->previousStickDirections;
    r->previousStickDirections = r->stickDirections;
    uint32_t dirs = 0;
    // Measured from 127.5 so that both sides are equal: bytes 0 to 42 and 213 to 255 count as a
    // direction.
    const float x = float(r->sticks[0]) - 127.5f;
    const float y = float(r->sticks[1]) - 127.5f;
    if (x < -85.0f)
        dirs |= RY_PAD_LEFT;
    else if (x > 85.0f)
        dirs |= RY_PAD_RIGHT;
    if (y < -85.0f)
        dirs |= RY_PAD_UP;
    else if (y > 85.0f)
        dirs |= RY_PAD_DOWN;
    r->stickDirections = dirs;
}

namespace {

void UpdateRecordsAndPorts()
{
    RyPadAnyInput = 0;
    for (int32_t i = 0; i < RY_PAD_SLOTS; ++i) {
        RyPadRecord& r = RyPadRecords[i];
        // Without a context the slot counts as disconnected, while its buttons and sticks keep
        // their last values.
        uint8_t connected = 0;
        if (RyPadContext)
            connected = uint8_t(RyPadReadDevice(RyPadContext, i, r.sticks, r.shoulders, &r.buttons,
                                                r.suppliedPressures, &r.flags) != 0);
        r.connected = connected;
        // Sent only on the change to connected, before the record is processed and the ports are
        // relinked, so listeners get the port of the preceding update.
        if (!r.previouslyConnected && connected) {
            RyApiPadEventData data(uint32_t(r.port), uint32_t(i));
            RyApiEventSend(RY_EVENT_PAD_CONNECTED, &data);
        }
        r.previouslyConnected = connected;
        // Only slots 0 to 9 take a dead zone from the device table; the higher ones get none.
        if (connected)
            r.deadZone = (i < 10 && RyPadContext) ? RyPadContext->devices[i].deadZone : 0;
        // Must come before HasInput, which relies on the filtered sticks.
        RyPadProcessRecord(&r);
        if (!RyPadAnyInput && HasInput(r, 4))
            RyPadAnyInput = 1;
    }

    const int32_t ports = RyPadPortCount < 0 ? 0 : RyPadPortCount > 4 ? 4 : RyPadPortCount;
    // Drops links that no active port backs, because a port of -1 marks a record as free in the
    // search below.
    for (int32_t i = 0; i < RY_PAD_SLOTS; ++i) {
        bool linked = false;
        for (int32_t p = 0; p < ports; ++p)
            if (RyPadPorts[p].active && RyPadPorts[p].pad == i)
                linked = true;
        if (!linked)
            RyPadRecords[i].port = -1;
    }

    // Port 0 starts on the first connected pad and moves to each later one with input. If slots 0
    // and 2 are connected and only 2 is used, it ends on 2. A fresh cross or start press ends the
    // search at once.
    if (!RyPadMultiPort) {
        RyPadPorts[0].pad = -1;
        for (int32_t i = 0; i < RY_PAD_SLOTS; ++i) {
            RyPadRecord& r = RyPadRecords[i];
            if (!r.connected)
                continue;
            if (RyPadPorts[0].pad < 0) {
                RyPadPorts[0].pad = i;
                r.port = 0;
            }
            if (HasInput(r, 4)) {
                RyPadPorts[0].pad = i;
                r.port = 0;
                if (r.pressed & (RY_PAD_CROSS | RY_PAD_START))
                    return;
            }
        }
        return;
    }

    for (int32_t p = 0; p < ports; ++p) {
        if (RyPadPorts[p].active)
            continue;
        RyPadPorts[p].pad = -1;
        // Frees records linked to inactive ports. When neither port 0 nor port 1 is active this
        // happens only for p == 0, so port 1 cannot take the pad port 0 has just found.
        if (RyPadPorts[0].active || RyPadPorts[1].active || p == 0) {
            for (int32_t i = 0; i < RY_PAD_SLOTS; ++i) {
                const int32_t q = RyPadRecords[i].port;
                if (q < 0 || q >= RY_PAD_PORT_COUNT || !RyPadPorts[q].active)
                    RyPadRecords[i].port = -1;
            }
        }
        for (int32_t i = 0; i < RY_PAD_SLOTS; ++i) {
            RyPadRecord& r = RyPadRecords[i];
            if (r.port != -1 || !r.connected)
                continue;
            // Each free pad is taken in turn until one shows input, so without any input the port
            // ends on the highest free connected slot.
            RyPadPorts[p].pad = i;
            r.port = p;
            if (HasInput(r, 3) || (r.pressed & (RY_PAD_CROSS | RY_PAD_START)))
                break;
        }
    }
}

} // namespace

void RyPadUpdateFrame()
{
    UpdateRecordsAndPorts();
    // The active bit: the record's pad is connected and feeds an active port.
    for (RyPadRecord& r : RyPadRecords) {
        const bool active =
            r.connected && r.port >= 0 && r.port < RY_PAD_PORT_COUNT && RyPadPorts[r.port].active;
        r.flags = active ? r.flags | RY_PAD_FLAG_ACTIVE : r.flags & ~RY_PAD_FLAG_ACTIVE;
    }
    // The views are copies, so they are made last to carry the active bit set above.
    RyPadRefreshPortViews();
}

void RyPadRefreshPortViews()
{
    for (int32_t p = 0; p < RY_PAD_PORT_COUNT; ++p) {
        const RyPadPort& port = RyPadPorts[p];
        // In single-port mode port 0 shows its pad without being active. A port that follows
        // nothing gets a centred, unlinked record.
        const bool follows = port.active || (p == 0 && !RyPadMultiPort);
        if (follows && port.pad >= 0 && port.pad < RY_PAD_SLOTS) {
            RyPadPortViews[p] = RyPadRecords[port.pad];
        } else {
            RyPadRecord idle{};
            idle.port = -1;
            idle.extraPairOut[0] = idle.extraPairOut[1] = 127;
            for (uint8_t& s : idle.sticks)
                s = 128;
            RyPadPortViews[p] = idle;
        }
    }
}

int32_t RyPadGetSlot(uint32_t port, uint8_t acceptDisconnected)
{
    // A negative port turns into a large unsigned number and is rejected here as well.
    if (port > 3 || !RyPadPorts[port].active)
        return -1;
    const int32_t pad = RyPadPorts[port].pad;
    if (pad < 0 || pad >= RY_PAD_RECORDS)
        return -1;
    return (RyPadRecords[pad].connected || acceptDisconnected) ? pad : -1;
}

void RyPadAssign(int32_t p, int32_t n)
{
    if (p < 0 || p >= RY_PAD_PORT_COUNT)
        return;
    RyPadPort& port = RyPadPorts[p];
    if (port.active)
        HoldPortDevice(port.pad);
    port.active = 0;
    port.claimed = 0;
    if (port.pad >= 0 && port.pad < RY_PAD_RECORDS)
        RyPadRecords[port.pad].port = -1;

    // A keyboard choice becomes a slot that depends on the port. A negative or too large n only
    // releases the port: it stays inactive and no event is sent.
    const int32_t slot = RyPadIsKeyboard(n) ? RyPadKeyboardSlotFor(n, p) : (n >= RY_PAD_RECORDS ? -1 : n);
    port.pad = slot;
    if (slot >= 0) {
        RyPadRecords[slot].port = p;
        RyPadRecords[slot].pressed = 0;
    }
    if (slot < 0)
        return;
    port.active = 1;
    RyPadMultiPort = 1;
    port.claimed = 1;
    // The port is fully set up by now, so listeners that query it see the new assignment.
    RyApiPadEventData data(uint32_t(p), uint32_t(port.pad));
    RyApiEventSend(RY_EVENT_PORT_ASSIGNED, &data);
    // The assigned slot's next post-processing reports no presses.
    RyPadRecords[slot].previous = 0xFFFFFFFFu;
}

void RyPadActivatePort(int32_t p)
{
    if (p < 0 || p >= RY_PAD_PORT_COUNT)
        return;
    // Keeps the pad the port already has, which may be -1, and sends the event even when the port
    // was active before.
    RyPadPort& port = RyPadPorts[p];
    if (!port.active) {
        port.active = 1;
        RyPadMultiPort = 1;
    }
    port.claimed = 1;
    RyApiPadEventData data(uint32_t(p), uint32_t(port.pad));
    RyApiEventSend(RY_EVENT_PORT_ASSIGNED, &data);
}

void RyPadDeactivateAllPorts()
{
    for (RyPadPort& port : RyPadPorts) {
        if (port.active)
            HoldPortDevice(port.pad);
        // The pad links and RyPadMultiPort stay as they are, so the next frame update searches a
        // candidate pad for each port in use.
        port.active = 0;
        port.claimed = 0;
    }
    RyApiEventSend(RY_EVENT_PORTS_DEACTIVATED, &RyApiEventListeners.shared);
}

void RyPadResetPorts(uint8_t keepButtons)
{
    RyPadMultiPort = 0;
    RyPadPorts[0].pad = -1;
    RyPadPorts[1].pad = -1;
    if (keepButtons)
        return;
    for (int i = 0; i < RY_PAD_SLOTS; ++i) {
        // With the previous state cleared too, a button still held counts as a new press at the
        // next reading, unless edges are suppressed.
        RyPadRecords[i].buttons = 0;
        RyPadRecords[i].pressed = 0;
        RyPadRecords[i].previous = 0;
    }
}

uint32_t RyPadGetDeadZone(int32_t pad)
{
    if (pad < 0 || pad >= 10 || !RyPadContext)
        return 0;
    return RyPadContext->devices[pad].deadZone;
}

void RyPadSetCurrentPort(int8_t port)
{
    gCurrentPort = port;
}

int8_t RyPadGetCurrentPort()
{
    return gCurrentPort;
}

namespace {
// The pad of an active port while it is connected, else -1.
int32_t ConnectedPadOf(int32_t port)
{
    if (port < 0 || port >= RY_PAD_PORT_COUNT || !RyPadPorts[port].active)
        return -1;
    const int32_t pad = RyPadPorts[port].pad;
    return pad >= 0 && pad < RY_PAD_RECORDS && RyPadRecords[pad].connected ? pad : -1;
}
} // namespace

int32_t RyPadCurrentPortDevice()
{
    return gCurrentPort >= 0 && gCurrentPort < 4 ? ConnectedPadOf(gCurrentPort) : -1;
}

int32_t RyPadMenuDevice()
{
    int32_t device = RyPadCurrentPortDevice();
    // Tries the current port first, then ports 0 and 1, and gives -1 if none has a connected pad.
    for (int32_t port = 0; device < 0 && port < 2; ++port)
        device = ConnectedPadOf(port);
    return device;
}

int8_t RyPadPushCurrentPort(int8_t port)
{
    // With 32 entries stored, the port is neither saved nor changed. The return value is the same
    // as for a push that worked, so it does not tell the two apart.
    if (gPortDepth >= 32)
        return gCurrentPort;
    const int8_t previous = gCurrentPort;
    gPortStack[gPortDepth++] = gCurrentPort;
    gCurrentPort = port;
    return previous;
}

int8_t RyPadPopCurrentPort()
{
    // Popping an empty stack leaves the current port alone.
    if (gPortDepth > 0)
        gCurrentPort = gPortStack[--gPortDepth];
    return gCurrentPort;
}

int32_t RyPadKeyboardSlotFor(int32_t pad, int32_t port)
{
    if (!RyPadIsKeyboard(pad))
        return pad;
    const int32_t p = port < 0 ? 0 : port;
    // Each port has two keyboard slots, the even one for the mouse owner: port 1 gives 12 as owner
    // and 13 otherwise. A negative port uses the pair of port 0.
    return (port == RyPadGetMouseOwnerPort() ? 10 : 11) + 2 * p;
}

int32_t RyPadGetMouseOwnerPort()
{
    return RyPadContext ? RyPadContext->mouseOwnerPort : -1;
}

void RyPadSetMouseOwnerPort(int32_t port)
{
    if (RyPadContext)
        RyPadContext->mouseOwnerPort = port;
}

void RyPadSetEscapeReserved(uint8_t reserved)
{
    if (RyPadContext)
        RyPadContext->escapeReserved = reserved;
}

int8_t RyKeyIsDown(uint32_t key)
{
    if (!RyPadContext || key > 255)
        return 0;
    // keyHalf selects the current one of two key tables; the other serves RyKeyWasPressed for
    // comparison.
    return int8_t(RyPadContext->keyState[RyPadContext->keyHalf][key]);
}

int RyKeyWasPressed(uint32_t key)
{
    if (!RyPadContext || key > 255)
        return 0;
    const uint8_t now = RyPadContext->keyState[RyPadContext->keyHalf][key];
    const uint8_t before = RyPadContext->keyState[RyPadContext->keyHalf ^ 1][key];
    // A key held at the same value is not a press, but a change from one nonzero value to another
    // is.
    return now != 0 && now != before;
}

uint32_t RyKeyGetLast()
{
    return RyPadContext ? RyPadContext->lastKey : 0;
}

uint32_t RyAnyInputFlag()
{
    return RyPadContext ? RyPadContext->pressedKey : 0;
}
