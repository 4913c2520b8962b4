#pragma once

// The tractor beam of a player's vehicle: nearby airborne characters are
// pulled towards it and left disorientated, and those touching it are
// destroyed; and the disorientation that keeps a pulled character going.

#include <cstdint>

struct CharacterInstance;

// The particle type of the beam at the puller, the game's effect-id entry 314 (-1: none).
extern int32_t gTractorBeamEffect;

// The point a beam pulls towards with no new aim (the beam's own mark).
constexpr float kBeamFarPoint = 1.0e9f;
constexpr float kDisorientateMinimum = 3.0f;
constexpr float kBeamTurnTime = 1.0f;

// How strongly the beam pulls at a squared distance inside range squared:
// 0 at the edge, 1 at the puller.
float TractorBeam_PullStrength(float distanceSquared, float rangeSquared);
void Character_TractorBeamUpdate(CharacterInstance* character);
// With a point, puts (or keeps) the character in Disorientate aimed at it;
// without one only runs the step.
void Character_Disorientate(CharacterInstance* character, const float* point, float rangeSquared);
// The random wiggle and pull of a disorientated character: every even whole second of
// its action time three fresh turn bits (look yaw, yaw, look pitch), then the pull
// towards the action's point into the desired velocity.
void Character_StruggleWiggle(CharacterInstance* character);
