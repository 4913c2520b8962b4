#pragma once

// The AI driver of a vehicle: steering, target speed, throttle and the stuck
// recovery, from the target and look-ahead points of its controls.

#include <cstdint>

struct poVehicle;

enum : uint32_t {
    VEHICLE_AI_STOP = 0x1,
    VEHICLE_AI_ARRIVED = 0x4,
    VEHICLE_AI_FULL_GAIN = 0x8,
    VEHICLE_AI_SLOW_APPROACH = 0x10,
    VEHICLE_AI_FIXED_APPROACH = 0x20,
};

// Runs only for a vehicle driven this step by controls with the AI bit.
void Vehicle_AIDrive(poVehicle* pv);
