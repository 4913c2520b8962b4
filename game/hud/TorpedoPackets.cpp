/*
 * Hands out torpedo packets from a fixed array, where inUse alone marks a packet as taken, and
 * passes torpedo launches on to the pickup parts.
 */
#include "game/hud/TorpedoPackets.h"

#include "game/pickups/PickupParts.h"

namespace {
TorpedoPacket gPackets[kTorpedoPackets];
} // namespace

TorpedoPacket* TorpedoPacket_Alloc()
{
    for (TorpedoPacket& p : gPackets)
        if (!p.inUse) {
            p = TorpedoPacket{};
            p.inUse = 1;
            return &p;
        }
    return nullptr;
}

int32_t TorpedoPacket_Capacity() { return kTorpedoPacketCapacity; }

void TorpedoPacket_Free(TorpedoPacket** slot)
{
    if (!slot || !*slot)
        return;
    **slot = TorpedoPacket{};
    *slot = nullptr;
}

void TorpedoPackets_Reset()
{
    for (TorpedoPacket& p : gPackets)
        p = TorpedoPacket{};
}

int32_t Torpedo_Spawn(const float* position, const float* velocity, float scale, float floorHeight)
{
    // The scale and the floor height change places in this call.
    return Pickups_SpawnTorpedoPart(position, velocity, floorHeight, scale) ? 1 : 0;
}
