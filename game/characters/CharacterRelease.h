#pragma once

// Letting a character go of everything that holds it, resetting its action
// state, the change effect and the timed-state resets.

#include <cstdint>

struct CharacterInstance;

void Character_DetachFromGizmos(CharacterInstance* character, int32_t hookArgument);
void Character_ResetActionState(CharacterInstance* character);
// The game's raised-effect option: the change effect rises from the feet.
extern int32_t gChangeEffectRaised;
void Character_SpawnChangeEffect(CharacterInstance* character, const float* position);
// Also known as Character_ResetPadPressBits. Returns the new word.
uint32_t Character_ResetFlags3804(CharacterInstance* character);
uint32_t Character_ResetPadPressBits(CharacterInstance* character);
void Character_EndTimedStateB(CharacterInstance* character);
void Character_EndTimedStateC(CharacterInstance* character);
// Every other character that holds the character (+3084) lets it go, unless
// it keeps hold of what it carries (bit 3 of its byte +4535).
void Character_ReleaseFromHolders(CharacterInstance* character);
