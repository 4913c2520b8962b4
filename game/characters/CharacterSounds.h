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
// The hurt cry and the greeting, likewise.
constexpr int32_t kCharSoundHurt = 3;
constexpr int32_t kCharSoundGreet = 4;
constexpr int32_t kGameSfxGirlGreet = 34;
constexpr int32_t kGameSfxBoyGreet = 35;
constexpr int32_t kGameSfxBeastHurt = 36;
constexpr int32_t kGameSfxGirlHurt = 37;
constexpr int32_t kGameSfxBoyHurt = 38;
// The instance's female-voice flag (CharacterInstance::sched).
constexpr uint32_t kCharFemaleVoice = 0x80000;

// 1 << player index for a player character, else 0 (0 for null).
uint32_t Character_PlayerBit(const CharacterInstance* character);
// The grunt of an action, at the character's centre: the sound set's entry
// when its voice is the character's; else a beast's, nothing for mechanical
// and vehicle kinds, a girl's or a boy's. Only players are heard.
void Character_PlayActionSfx(CharacterInstance* character);
// The hurt cry, chosen as the grunt is, then the game's hurt hook when set.
extern void (*gCharacterHurtSfxHook)(CharacterInstance* character);
void Character_PlayHurtSfx(CharacterInstance* character);
// 1 when the type's own greeting for the character's voice played, else 0.
int32_t Character_PlayGreetSfx(CharacterInstance* character);
// The girl's or the boy's greeting by the character's voice.
void Character_PlayGreetByVoice(CharacterInstance* character);

// The death cry: the type's own for the character's voice; else by kind
// (vehicles by how they move, then the voiceless kinds, beasts, the voices),
// then the game's death hook when set. Only players are heard.
constexpr int32_t kCharSoundDeath = 2;
extern void (*gCharacterDeathSfxHook)(CharacterInstance* character);
void Character_PlayDeathSfx(CharacterInstance* character);

// Jumps and landings at the feet (the position): players at full volume,
// others at half.
constexpr int32_t kCharSoundLanding = 17;
constexpr int32_t kCharSoundLanding1 = 18;
constexpr int32_t kCharSoundLanding2 = 19;
constexpr int32_t kCharSoundLanding4 = 20;
constexpr int32_t kCharSoundJump = 22;
void Character_PlayJumpSfx(CharacterInstance* character, int32_t kind);
// kind -1 plays nothing; 0 the plain landing by kind, surface and level.
void Character_PlayLandingSfx(CharacterInstance* character, int32_t kind);

// The level facts the plain landing reads: the metal levels' sounds and the
// level's own landing sample (0xFFFF none).
struct CharacterSoundLevel {
    uint8_t metal = 0;
    uint16_t landSound = 0xFFFF;
};
extern CharacterSoundLevel gCharacterSoundLevel;

// Idle chatter under one game-wide cooldown: at most twice a second on
// average, never while the character acts; the same sample twice in a row
// with a pause waits that pause instead.
struct IdleChatter {
    float cooldown = 0.0f;
    int32_t lastSample = -1;
};
extern IdleChatter gIdleChatter;
void IdleChatter_Update(float frameTime); // runs the cooldown down
void Character_PlayIdleSfx(CharacterInstance* character, int32_t sample, float pause);
