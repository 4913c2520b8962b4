#pragma once

// Per-character routines the action routine list calls whose own code is not
// in the tree yet: their bodies do nothing.

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

void Character_UpdateChoose(CharacterInstance* character, GamePadState* pad);
void Character_UpdateCloak(WorldInfo* world, CharacterInstance* character, GamePadState* pad);
void WandLight_UpdateCharacter(WorldInfo* world, CharacterInstance* character);
