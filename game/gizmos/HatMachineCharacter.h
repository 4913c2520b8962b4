#pragma once

// A character at hat machines: the per-frame step into, through and out of a
// machine, the HatMachine action's movement and the release, over a record
// filled from the character each frame.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

// One frame of the character's offer and use of hat machines.
void HatMachineCharacter_Step(WorldInfo* level, CharacterInstance* character, bool request);
// The HatMachine action's movement handler.
uint32_t HatMachineAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                        float stickAmount, float blendRates[3]);
// Frees the machine a character in the HatMachine action uses and ends the action.
void HatMachineCharacter_Release(CharacterInstance* character);
