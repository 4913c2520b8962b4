#pragma once

// The shooting controller: tapping fire starts a Shoot whose animation key
// frames release the bolts; holding it charges a triple shot or, past 0.25 s,
// enters ShootTargetting, where the player collects targets with the aim
// cursor and fires one Shoot per target on release. The bolt code consumes
// the fire request these routines post.

#include "game/sound/GameSounds.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The game-wide settings the controller reads.
struct ShootingServices {
    uint8_t blocked = 0;        // the game-wide block
    uint8_t keepAimStartOpen = 0; // the game option that lets a longer hold still start aiming
};
extern ShootingServices gShootingServices;
ShootingServices ShootingServices_Defaults();
// Its former entries, called directly: the type data's aiming (a shoot target), its
// first-shot-only flag and whether it shoots while drawing its weapon (no "wait_for_weapon_in_out");
// a player's fresh press of fire (1) or of the action button (2) in Shoot.
bool Shooting_AllowsAiming(const CharacterInstance* character);
bool Shooting_StopsAfterFirst(const CharacterInstance* character);
bool Shooting_ShootsWhileDrawing(const CharacterInstance* character);
int32_t Shooting_PressedAgain(CharacterInstance* character);

constexpr int32_t kSoundAiming = 111;
constexpr float kAimStartHold = 0.25f;
constexpr float kChargedShot = 1.0f;

int32_t Character_UpdateShooting(CharacterInstance* character, GamePadState* pad, int32_t fire, int32_t hold,
                                 int32_t extra, int32_t mode, int32_t allowInAir, int32_t variant);
int32_t Character_UpdateShootingAI(CharacterInstance* character, int32_t fire, int32_t hold, float minimumCooldown);
void Character_FireAtQueuedTargets(CharacterInstance* character, const void* heldItemType);
void Character_RequestShot(CharacterInstance* character, int32_t boltType, int32_t shots, const void* heldItemType);
int32_t Character_AimingAllowed(CharacterInstance* character);
