#pragma once

// The player characters as the light beams see them: a record per player
// slot, refreshed from the character each frame and listed for the beams.

struct CharacterInstance;
struct LightBeamCharacter;
struct WorldInfo;

// One frame: the character's record, when it is a player slot's, brought up to date and listed.
void Character_LightBeamStep(WorldInfo* level, CharacterInstance* character);
