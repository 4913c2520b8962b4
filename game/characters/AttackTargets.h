#pragma once

// The choice of an attack target: the object attacker test, the combo's target
// switch, the nearest attackable character and the nearest in a cone.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The game's targeting switches the attack searches read: no targeting at
// all, the combat settings' stick-cone rule, and vehicle types as targets.
struct AttackTargetSwitches {
    uint8_t noTargeting = 0;
    uint8_t stickCone = 0;
    uint8_t vehicleTargets = 1;
};

// The last attack search's squared distance and whether it took a target behind.
extern float gAttackTargetDistSq;
extern uint32_t gAttackTargetBehind;
// The cone search's nearest squared distance (1e8 none).
extern float gConeTargetDistSq;
extern AttackTargetSwitches gAttackTargetSwitches;
// An attacker of breakable objects: the object-attack bit (5) of its attack
// mode, or attack mode 5.
int32_t Character_IsObjectAttacker(const CharacterInstance* character);
// 0 nothing, 1 a character, 2 one in the 45-degree cone, 4 a breakable object.
uint8_t Character_AcquireAttackTarget(CharacterInstance* character, int32_t turnToStick, int32_t searchMode, float range);
CharacterInstance* Character_FindAttackTarget(CharacterInstance* character, float range, float gap, int32_t kind,
                                              int32_t sideFilter, uint32_t flags);
CharacterInstance* Character_FindNearestInCone(CharacterInstance* character, float range, uint16_t halfAngle);

// The character search of the attack routines under their name: pass is the side filter.
inline CharacterInstance* Character_SearchTargetCharacter(CharacterInstance* character, float radius, float spread,
                                                          int32_t mode, int32_t pass, uint32_t searchBits)
{
    return Character_FindAttackTarget(character, radius, spread, mode, pass, searchBits);
}
