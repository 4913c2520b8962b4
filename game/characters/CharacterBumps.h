#pragma once

// Characters bumping into each other: the overlapping pairs found once a
// frame, and the response that pushes a pair apart through their horizontal
// velocities (a bounce on first contact, a steady separation after). Beside
// them, the speed fields derived from the velocity.

#include <cstdint>

struct CharacterInstance;

using CharacterBumpPairFn = int32_t (*)(CharacterInstance* first, CharacterInstance* second);
// (current, target, rate) -> value; the game installs its frame-scaled blend.
using CharacterBumpBlendFn = float (*)(float current, float target, float rate);
extern CharacterBumpBlendFn gCharacterBumpBlend;

// Every pair of the list once, the earlier first: the pair callback for the
// overlapping ones; the others leave each other's contact mask. The boxes
// are one vec3 each per character.
void Characters_BumpSolve(int32_t count, CharacterInstance** characters, const float (*boxMin)[3],
                          const float (*boxMax)[3], CharacterBumpPairFn pairCallback);
// The bump response: 1 when the two were already in contact, 2 for a new contact.
int32_t Characters_BumpPair(CharacterInstance* a, CharacterInstance* b);
// Two characters on one spot pushed apart in a random direction.
void Characters_BumpApart(CharacterInstance* a, CharacterInstance* b);
// The horizontal speed and the speed from the velocity.
void Character_UpdateSpeeds(CharacterInstance* character);
