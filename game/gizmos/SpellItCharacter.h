#pragma once

// A character casting at spell-its: the per-frame cast step over the caster
// view, the SpellIt action's stand, and the character services casting calls.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

// One frame of the character's casting (starting, holding and ending the cast).
void Character_SpellItStep(WorldInfo* level, CharacterInstance* character);
// The SpellIt action's movement handler: the caster stands.
uint32_t SpellItAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                     float stickAmount, float blendRates[3]);
// The character services of the caster view, where still unset.
void SpellItCharacter_InstallHooks();
