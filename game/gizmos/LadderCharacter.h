#pragma once

// A character on ladders: the per-frame ladder logic and the Ladder action's
// movement over the climb record each character keeps between frames.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct LadderClimber;
struct WorldInfo;

// The character's climb record (created empty on first use); null without a character.
LadderClimber* Character_LadderClimber(CharacterInstance* character);
// One frame of the character's ladder logic; inputRequest is the frame's pending input.
void Character_LadderStep(WorldInfo* level, CharacterInstance* character, int32_t inputRequest, float frameTime);
// The Ladder action's movement handler.
uint32_t LadderAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                    float stickAmount, float blendRates[3]);
// Drops every character's climb record (level end).
void LadderCharacter_Clear();
// The ids and the services, where still empty.
void LadderCharacter_InstallHooks();
