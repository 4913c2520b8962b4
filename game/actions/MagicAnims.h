#pragma once

// The magic effects' animation, random and change-effect questions, shared with
// the potion effects; their draws are the game's own random numbers.

#include <cstdint>

struct CharacterInstance;

uint32_t Magic_Random();
float Magic_AnimLength(const CharacterInstance* c, int32_t anim, int32_t lessBlendOut);
void Magic_PlayNow(CharacterInstance* c, int32_t anim);
void Magic_ChangeEffect(CharacterInstance* c);
