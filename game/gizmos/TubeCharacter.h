#pragma once

// A character in tubes: the per-frame entry and exit test and the Tube
// action's lift, over a rider record filled from the character record.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

// One frame of the character's tube entry and exit.
void TubeCharacter_Step(WorldInfo* level, CharacterInstance* character);
// The Tube action's movement handler.
uint32_t TubeAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                  float stickAmount, float blendRates[3]);
// Whether the character rides a tube: the Tube action on a live tube, or its exit.
bool TubeCharacter_InTube(const CharacterInstance* character);
// Whether the character rides a hovering tube that is not override-only and is above its top:
// gravity and the lift then move it as they move a free character.
bool TubeCharacter_AboveHoveringTop(const CharacterInstance* character);
// The tube the character rides: its direction (a unit vector along a lying
// tube, else up), its speed and whether it lies along that direction. False
// when it rides none.
bool TubeCharacter_Motion(const CharacterInstance* character, float* direction, float* speed, int32_t* directed);
