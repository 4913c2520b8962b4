/*
 * Finds a device asking to join by offering each inactive port to the engine, lowest first, and
 * stopping at the first match.
 */
#include "game/support/GamePads.h"

#include "ry2api/rycore/rypad.h"

int32_t Pads_GetJoinRequest(int32_t* port, RyPadRecord** pad)
{
    // Devices already playing on a port cannot ask to join.
    uint32_t playing = 0;
    // The range check keeps the shift valid; pad 4 sets bit 4, 0x10.
    for (const RyPadPort& p : RyPadPorts)
        if (p.active && p.pad >= 0 && p.pad < RY_PAD_SLOTS)
            playing |= 1u << p.pad;
    for (int32_t p = 0; p < RY_PAD_PORT_COUNT; ++p) {
        if (RyPadPorts[p].active)
            continue;
        int32_t slot = -1;
        if (!RyPadFindJoinDevice(p, 0, &slot, playing) || slot < 0 || slot >= RY_PAD_RECORDS)
            continue;
        // Both outputs are optional and stay untouched when 0 is returned.
        if (port)
            *port = p;
        if (pad)
            *pad = &RyPadRecords[slot];
        return 1;
    }
    return 0;
}
