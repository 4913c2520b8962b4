#pragma once

// The locomotion of vehicle characters: the stick becomes a throttle and a
// heading, steered at the type's turn rates, held to level paths, turned
// along walls; hover craft keep their float height and the body banks and
// tilts. The vehicle control routine set the frame's vertical speed before.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// A steering zone a vehicle may be in: centre, radius, yaw, speed, turn rate
// and its flags (1 pushes along its yaw, 2 turns vehicles to its yaw).
struct VehicleGuide {
    float centre[3] = {};
    float radius = 0.0f;
    uint16_t yaw = 0;
    float speed = 0.0f;
    float turnRate = 0.0f;
    uint32_t flags = 0;
};
constexpr uint32_t kGuidePushAlong = 0x1;
constexpr uint32_t kGuideTurnToYaw = 0x2;

// Game-wide values: the steering window of level paths in whole degrees at
// zero and at full throttle, the path turn factor, the steering scale of
// "use_turnmul" vehicles, the wading factor, the timed throttle and the path boost.
struct VehicleLocomoteSettings {
    float pathWindowIdle = 60.0f;
    float pathWindowFull = 30.0f;
    float pathTurnFactor = 1.0f;
    float turnScale = 1.0f;
    float wadingFactor = 0.7f;
    int32_t timedThrottle = 0;
    float timedThrottleValue = 0.0f;
    // The level paths' boost throttle (0: none).
    float pathBoost = 0.0f;
};
extern VehicleLocomoteSettings gVehicleLocomoteSettings;

// The share of the turn-rate range a vehicle's speed reaches (0..1).
float Vehicle_SpeedFraction(const CharacterInstance* character, float speed);
// The turn rate in turns a second before the action and drive factors.
float Vehicle_BaseTurnRate(const CharacterInstance* character, float fraction);
// Keeps a yaw within the path's steering window for the throttle: within a of
// the path direction, or within a of its reverse, whichever is nearer.
uint16_t Vehicle_ClampToPathWindow(uint16_t yaw, uint16_t pathYaw, float throttle);
// On a level path, the share of its speed a vehicle keeps while the other
// player's vehicle trails it by more than twice their radii (the leader waits).
float Vehicle_PathWaitFactor(const CharacterInstance* character);
// The speed a boosted vehicle last ran at along its level path (0 none).
float Vehicle_PathSpeed(const CharacterInstance* character);
void Vehicle_Locomote(CharacterInstance* character);
