#pragma once

// A character on ladders: the per-frame ladder logic and the Ladder action's
// movement over the climb record each character keeps between frames.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct LadderClimber;
struct WorldInfo;

// One frame of the character's ladder logic; inputRequest is the frame's pending input.
void LadderCharacter_Step(WorldInfo* level, CharacterInstance* character, int32_t inputRequest, float frameTime);
// The Ladder action's movement handler.
uint32_t LadderAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                    float stickAmount, float blendRates[3]);
// Drops every character's climb record (level end).
void LadderCharacter_Clear();
// The ladder ids, where still unset.
void LadderCharacter_InstallHooks();

// What the climb asks of the climber's character.
// Whether the character may take hold of a ladder now: its action allows use, outside builder play.
bool LadderClimber_CanUse(LadderClimber* climber);
// The flag word of an action's row.
uint32_t LadderClimb_ActionRowFlags(int32_t actionId);
// Pushes the character out of a sphere round a point.
void LadderClimber_PushOut(LadderClimber* climber, const float* centre, float radius, float strength);
float LadderClimber_AnimZSpeed(LadderClimber* climber, int32_t anim);
// The other characters on a ladder this frame by index; null past the last.
const LadderClimber* LadderClimb_OtherClimber(int32_t index);
