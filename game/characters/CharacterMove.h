#pragma once

// The per-character movement step: the body's sweep through the physics
// scene, rest, ground contact, floating carriers and the end of a Doomed fall.

#include <cstdint>

struct CharacterInstance;

// The contacts one step collects at the most.
constexpr int32_t kMoveContacts = 8;
// Time after which a Doomed character is finished even while still drawn.
constexpr float kDoomedMaxTime = 5.0f;

// Moves the character by its velocity for the game's frame time.
void Character_MoveStep(CharacterInstance* character);
// The pool character whose body is the entity, or null.
CharacterInstance* Characters_FindByBody(const void* body);
// The ground under a point (reach up and down) with the character's own body
// out of the scene, so the probe cannot take its capsule for ground; the body
// always goes back.
float Character_ProbeGroundClear(CharacterInstance* character, const float* point, float reach, float* normalY);
