#pragma once

// Torpedo packets: the torpedoes a character carries, drawn and counted by
// the HUD. A fixed pool of packets; a character holds at most one.

#include <cstdint>

constexpr int32_t kTorpedoPackets = 8;
constexpr int32_t kTorpedoPacketCapacity = 8;
constexpr uint8_t kTorpedoCanBeStolen = 0x20;

struct TorpedoPacket {
    uint8_t inUse = 0;
    uint8_t count = 0;  // 0 to the capacity
    uint8_t flags = 0;  // bit 0x20 can be stolen; the low four bits the launch state
    uint8_t state = 0;
    uint32_t firstWord = 0;
    float interval = 0.0f; // seconds between launches
    float starts[kTorpedoPacketCapacity][3] = {};
};

// A cleared packet from the pool, or null when every packet is taken.
TorpedoPacket* TorpedoPacket_Alloc();
int32_t TorpedoPacket_Capacity();
// Gives the packet in the slot back to the pool and clears the slot; a null
// slot or packet is ignored.
void TorpedoPacket_Free(TorpedoPacket** slot);
// Every packet back in the pool (level start).
void TorpedoPackets_Reset();
// Makes a torpedo part flying from the position with the velocity (its
// size by the scale, resting at the floor height); 0 when none was made.
int32_t Torpedo_Spawn(const float* position, const float* velocity, float scale, float floorHeight);
