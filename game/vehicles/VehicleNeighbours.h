#pragma once

// What the vehicle code asks of subsystems outside it, one table; an empty
// entry gives the neutral answer.

#include <cstdint>

struct VehicleNeighbours {
    // Index among the 128 timed-effect definitions (first 16 characters,
    // any case), or -1.
    int32_t (*findTimedEffect)(const char* name) = nullptr;
    // Index in the particle effect name list (entries 1 onward, any case), or -1.
    int32_t (*findParticleEffect)(const char* name) = nullptr;
};

extern VehicleNeighbours gVehicleNeighbours;
