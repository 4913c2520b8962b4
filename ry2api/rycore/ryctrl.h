#pragma once

// The control layer's names for pad-layer services: the join scan, the key
// tests, binding checks and the per-record refresh.

#include "ry2api/rycore/rypad.h"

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
