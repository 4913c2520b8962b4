#pragma once

// The control routines of the special character kinds: simple characters,
// cannons, vehicles, the rail-cart rider and beasts. Each runs in place of the
// default control routine, once a frame, with a reduced or different set of
// steps; walking and turning stay with the locomotion step.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The plain steps of neighbours these routines run, in the order a routine
// names them (SpecialControl_DefaultStep runs each).
enum class SpecialStep : uint8_t {
    PathControl, Housekeeping, Interaction, MagicTargets, Climbing, Tubes, Frozen, Ledges, Destroyables,
    TempChangeTimer, Chatter, HintGizmos, VehicleLights, TypeSound, HitAndDrop, SuperCounters, EatStep,
    ItemThrow, DigSpots, SpecialMoves, Recoil, Grapple, AlternateFire, SideViewTurn, PhysicsPose,
};

// What the routines ask of their neighbours; an empty entry skips its step
// (or answers 0).
// The sound-set entry of a vehicle's horn ("sfx_beepbeep").
constexpr int32_t kCharSoundHorn = 15;

struct SpecialControlServices {
    // The fire step: pressed and held inputs and its two timing values.
    void (*fireStep)(CharacterInstance* c, int32_t pressed, int32_t held, float t1, float t2) = nullptr;
};
extern SpecialControlServices gSpecialControlServices;
// Its former entries, called directly.
void SpecialControl_Horn(CharacterInstance* c, uint32_t playerMask);
int32_t SpecialControl_InVehicleArea();
void SpecialControl_Punch(CharacterInstance* c, int32_t attackPressed, float last);
void SpecialControl_CameraJolt(CharacterInstance* c, float jolt);
void SpecialControl_CameraShake(CharacterInstance* c, float a, float b, float cc);

// The game-wide blast scale of the smart bomb.
extern float gSmartBombBlastScale;
// The game variant (1 fires vehicles' bolts at the slower rate).
extern int32_t gGameVariant;
// The sound-table names of the cannon's turn and the smart bomb's charge.
extern const char* const kCannonTurnSample;
extern const char* const kSmartBombChargeSample;

void CharControl_Simple(CharacterInstance* character);
void CharControl_Cannon(CharacterInstance* character);
void CharControl_Vehicle(CharacterInstance* character);
void CharControl_RailRider(CharacterInstance* character);
void CharControl_Beast(CharacterInstance* character);

// The special routine a type's kind asks for, or null for the default one.
// The rail-cart rider is the type seated riders become (gMinecartRiderType).
using CharControlRoutine = void (*)(CharacterInstance*);
CharControlRoutine CharControl_RoutineForType(int32_t typeIndex);

// The plain steps' own routines, where the game has them (a step without one
// does nothing): the magic-target search with no buttons, climbing, the frozen
// step, the ledge step with no input, the temporary change's timer, the hint
// gizmos, the hit-and-drop step, the Eat timer, the special-move victim and
// attacker steps with no buttons, the SideViewTurn timer, the grapple
// step, the vehicle lights and the physics pose sync.
void SpecialControl_DefaultStep(CharacterInstance* character, SpecialStep step);

