#pragma once

// A character's ranged targets: the choice of the shooting body, the screen
// picker (the target nearest the aim cursor), the cone picker with its
// side-step fallbacks, and the start of a Shoot action at an acquired target.

#include <cstdint>

struct CharacterInstance;
struct TargetRecord;

CharacterInstance* Character_GetShooter(CharacterInstance* character);
CharacterInstance* Character_ShooterOf(CharacterInstance* character); // through the settings' hook
int32_t Character_SetTargetCharacter(CharacterInstance* shooter, CharacterInstance* target);
// The cursor is the shooter's action-block target point. 1 when a target was picked and can be shot.
int32_t Character_PickScreenTarget(void* world, CharacterInstance* shooter, const void* bolt, TargetRecord* out);
int32_t Character_AcquireRangedTarget(CharacterInstance* character, int32_t boltType, float range, int32_t flag,
                                      int32_t anyDirection, int16_t* outAnimation);
void Character_StartShotAtTarget(CharacterInstance* character, int32_t animation);
