#pragma once

// Per-character routines the action routine list calls whose own code is not
// in the tree yet: their bodies do nothing (a cart handles no movement).

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

void Character_UpdateChoose(CharacterInstance* character, GamePadState* pad);
void Character_UpdateCloak(WorldInfo* world, CharacterInstance* character, GamePadState* pad);
void Character_UpdateShrug(CharacterInstance* c);
void Character_UpdateGreet(CharacterInstance* c, int32_t pressed);
void Character_UpdateCongratulate(CharacterInstance* c);
void WandLight_UpdateCharacter(WorldInfo* world, CharacterInstance* character);
void Phobia_Update(CharacterInstance* c);
void RideObject_Update(WorldInfo* world, CharacterInstance* c);
// 1 when the cart handled the character's movement, 0 when the current
// world has no carts or the character's type does not ride them.
int32_t Minecart_Move(CharacterInstance* character);
