#pragma once

// The sounds characters make by voice: a type's own sample where its sound
// set has one for the character's voice, else a game sound chosen by the
// type's kind and the voice.

#include <cstdint>

struct CharacterInstance;

// The sound-set entry of the grunt, and the game sounds standing in for it.
constexpr int32_t kCharSoundGrunt = 5;
constexpr int32_t kGameSfxBeastGrunt = 31;
constexpr int32_t kGameSfxGirlGrunt = 32;
constexpr int32_t kGameSfxBoyGrunt = 33;
// The instance's female-voice flag (CharacterInstance::sched).
constexpr uint32_t kCharFemaleVoice = 0x80000;

// 1 << player index for a player character, else 0 (0 for null).
uint32_t Character_PlayerBit(const CharacterInstance* character);
// The grunt of an action, at the character's centre: the sound set's entry
// when its voice is the character's; else a beast's, nothing for mechanical
// and vehicle kinds, a girl's or a boy's. Only players are heard.
void Character_PlayActionSfx(CharacterInstance* character);
