#pragma once

// Characters moved by something other than their own control: carried by a
// mover (their matrix blends onto the mover's) or following a path.

struct CharacterInstance;

// The time a carried character takes to settle onto its mover.
constexpr float kCarryBlendTime = 0.5f;

void Character_BlendToTarget(CharacterInstance* character);
// Advances along the path at the run speed; a negative speed faces backwards.
void Character_FollowPath(CharacterInstance* character);
