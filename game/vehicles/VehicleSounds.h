#pragma once

// A vehicle's sounds each frame: engine loops, skid, impacts, wading, the
// engine's start and stop, the event and start sounds and the horns.

struct VehicleInstance;

// Voice slots of the instance's voice table.
enum : int {
    VEHICLE_VOICE_WADE = 0,
    VEHICLE_VOICE_WADE_LOOP,
    VEHICLE_VOICE_ENGINE_STATE,
    VEHICLE_VOICE_RUNNING,
    VEHICLE_VOICE_SKID,
    VEHICLE_VOICE_HORN,
    VEHICLE_VOICE_IDLE,
    VEHICLE_VOICE_REV,
    VEHICLE_VOICE_START,
    VEHICLE_VOICE_EVENT,
    VEHICLE_VOICE_IMPACT,
    VEHICLE_VOICE_OWN_HORN,
};

void Vehicle_MarkCharacterSounds(VehicleInstance* vi);
void Vehicle_UpdateSounds(VehicleInstance* vi);
void Vehicle_PlayEngineSound(VehicleInstance* vi);
void Vehicle_PlaySkidSound(VehicleInstance* vi);
void Vehicle_PlayWadingSounds(VehicleInstance* vi);
void Vehicle_PlayEngineStateSounds(VehicleInstance* vi);
void Vehicle_PlayHorn(VehicleInstance* vi);
