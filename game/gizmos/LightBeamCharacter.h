#pragma once

#include <cstdint>

// The player characters as the light beams see them: a record per player
// slot, refreshed from the character each frame and listed for the beams.

struct CharacterInstance;
struct LightBeamCharacter;
struct WorldInfo;

// The beam's hit on a slot's record: the slot's character takes a hit of that damage kind.
void LightBeam_HitCharacter(LightBeamCharacter* record, uint32_t damageKind);

struct GamePadState;

// One frame: the character's record, when it is a player slot's, brought up
// to date and listed, and the hand-mirror action taken up, run or left.
void LightBeamCharacter_Step(WorldInfo* level, CharacterInstance* character, bool request);
// The LightBeam action's movement handler: onto the mirror's handle.
uint32_t LightBeamAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                       float stickAmount, float blendRates[3]);
