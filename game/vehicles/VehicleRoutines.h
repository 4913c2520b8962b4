#pragma once

// Small routines of driven characters: the throttle a stick asks for, the
// players' average throttle, the lift spread of two hovering player vehicles
// and the pose sync of a character driven by a physics vehicle.

#include <cstdint>

struct CharacterInstance;

// Bit of CharacterInstance::stateFlags: the character follows its physics
// vehicle (the vehicle flag word's bit 7 is kinematic driving, another thing).
constexpr uint32_t kVehicleDrivenByPhysics = 0x80;

// The pilot skill of a "use_pilot_skill" vehicle's rider (0 speed, 1 turn,
// 2 lift) as a factor; 1.0 for other vehicles or with no rider.
float Vehicle_PilotSkill(const CharacterInstance* vehicle, int32_t which);
// The throttle target (a share of "run_speed") for a stick amount.
float Vehicle_ThrottleFromStick(const CharacterInstance* character, float stick);
// The float height of a hovering vehicle with the two players' spread; the
// offset from the plain lift goes to offset when given.
float Vehicle_TwoPlayerLift(const CharacterInstance* character, float* offset);
// The spread itself for a lift L: player 1's vehicle at L + k + e, every other
// at L - k + e, with k from the two players' closeness and e lifting both when
// L is below 2k; L itself without both players' characters.
float Vehicle_SpreadLift(const CharacterInstance* character, float lift, float* offset);
void Vehicle_SyncPhysicsPose(CharacterInstance* character);
