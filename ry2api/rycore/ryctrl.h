#pragma once

// The control layer's names for pad-layer services: the join scan, the key
// tests, binding checks and the per-record refresh.

#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rypadmappings.h"

#include <cstdint>

// The join scan: a device that has just pressed its join button and whose
// bit is clear in the mask; non-zero with the device stored when one is found.
inline int RyPadFindNewDevice(int32_t port, uint8_t mode, int32_t* device, uint32_t usedMask)
{
    return RyPadFindJoinDevice(port, mode, device, usedMask);
}

// 1 when the DirectInput key is down now and was not at the previous read.
inline int RyKeyPressed(uint32_t key) { return RyKeyWasPressed(key); }

// Non-zero while the DirectInput key is held.
inline int8_t RyKeyDown(uint32_t key) { return RyKeyIsDown(key); }

// 1 when the action has an input in a mapping of the context (null: the
// engine's): port mapping `index` when toPort is set, else the device slot's.
int RyCtrlIsActionBound(RyPadInputContext* context, int32_t action, int toPort, int32_t index);

// Brings the record up to its device's current state and answers whether the
// device is present (connected and feeding an active port); 0 for a null record.
int RyPadRefresh(RyPadRecord* record, int flags);

// 1 when the engine has a button layout for the device's product (keyboards
// always); 0 for an unknown controller, which needs setting up by the player.
int32_t RyPadHasKnownLayout(int32_t device, int32_t port);

// The control block's names for the learn, dead-zone, sensitivity, binding
// and checksum services of the pad layer.
// The device that just pressed a key or button of the kinds the flags allow
// (19 binding, 26 device choice), with its element; -1 when none.
inline int32_t RyCtrlReadAnyInput(uint32_t exclude, uint8_t flags, uint8_t* kind, int16_t* index, int checkHolds)
{
    return RyPadFindLearnedInput(exclude, flags, kind, index, checkHolds);
}
// A pad's dead zone (0 for keyboard and mouse devices); setting one on a
// keyboard or mouse device stores 0.
inline uint8_t RyCtrlGetDeadZone(int32_t device) { return uint8_t(RyPadGetDeadZone(device)); }
inline void RyCtrlSetDeadZone(int32_t device, uint8_t value) { RyPadSetDeadZone(device, value); }
// The mouse sensitivity of a keyboard and mouse device (0 for pads).
inline uint8_t RyCtrlGetSensitivity(int32_t device) { return RyPadGetMouseSensitivity(device); }
inline void RyCtrlSetSensitivity(int32_t device, uint8_t value) { RyPadSetMouseSensitivity(device, value); }
// Binds an element to an action in a device's or port's map.
inline void RyCtrlBind(int32_t action, int32_t device, uint8_t kind, int16_t index, int flag, int toPort,
                       int32_t port, uint32_t keepMask)
{
    RyPadBindControl(action, device, kind, index, flag, toPort, port, keepMask);
}
// b XOR 0x12345678 XOR (a rotated left by 1), and its sum over the four port maps.
inline uint32_t RyCtrlChecksumStep(uint32_t a, uint32_t b) { return RyHashCombine(a, b); }
inline uint32_t RyCtrlBindingsChecksum() { return RyPadPortMappingsHash(); }
inline int8_t RyCtrlCurrentPort() { return RyPadGetCurrentPort(); }
