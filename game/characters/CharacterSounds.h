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

// The game-wide words the movement loop reads: the level is not in play, the boost is on, and
// the movement-start level (0: no start sound). The metal flag and the level's own footstep and
// landing samples are read from the current world's level record.
struct CharacterSoundLevel {
    uint8_t notPlaying = 0;
    uint8_t boost = 0;
    float moveStartLevel = 0.0f;
};
extern CharacterSoundLevel gCharacterSoundLevel;

// Footsteps at the feet: climbing, swimming and mud first, then the type's own step, the sound
// table's hook, water, magnetic ground, the type's kind and metal levels, and last the surface's,
// the level's and the plain step.
constexpr int32_t kCharSoundFootstep = 10;
constexpr int32_t kCharClimbActions[2] = {87, 66};
constexpr int32_t kCharSwimAction = 72;
constexpr uint8_t kCharClimbRumbleState = 5; // the climb's phase that rumbles the pad
constexpr uint8_t kCharSwimStateMud = 6;
void Character_PlayFootstepSfx(CharacterInstance* character);

// The attack swing at the centre on the attack voice: the character's own override, the spin
// attack's sound, the type's own swing, else the plain swing. Players 0 and 1 hear it.
constexpr int32_t kCharSoundAttack = 13;
constexpr int32_t kCharSpinAttackAction = 37;
constexpr uint32_t kAnimFlagSpin = 1u << 24;
void Character_PlayAttackSfx(CharacterInstance* character);

// The engine sample of the character's impact: the type's own, else the broom's or the plain one.
constexpr int32_t kCharSoundImpact = 23;
int32_t Character_PlayImpactSfxId(const CharacterInstance* character);

// The continuous movement sound, every frame with the speed ratio: the type's loop on the movement
// voice, louder and higher with the smoothed intensity; with moving 0, the start sound too.
constexpr int32_t kCharSoundMoveLoop = 6;
constexpr int32_t kCharSoundMoveStart = 21;
constexpr int32_t kCharBoostAction = 101;
void Character_PlayMoveLoop(CharacterInstance* character, int32_t moving, float speed);


// A character's sound: -1 its generic sound (the set's entry, else game sound 88) at its centre,
// else the sample at the position (its centre for null). Characters without a player index are
// heard only with their sound switch on.
constexpr int32_t kCharSoundGeneric = 12;
constexpr int32_t kGameSfxCharacterGeneric = 88;
void Character_PlaySfx(int32_t sample, CharacterInstance* character, const float* position);

// The flag word of the animation the character plays now (0 without one).
uint32_t Character_CurrentAnimFlags(const CharacterInstance* character);


// Idle chatter under one game-wide cooldown: at most twice a second on
// average, never while the character acts or has its chatter blocked; the same sample twice in a row
// with a pause waits that pause instead.
struct IdleChatter {
    float cooldown = 0.0f;
    int32_t lastSample = -1;
};
extern IdleChatter gIdleChatter;
void IdleChatter_Update(float frameTime); // runs the cooldown down
void Character_PlayIdleSfx(CharacterInstance* character, int32_t sample, float pause);
