#pragma once

// Death: the sequence a killed character runs once, breaking a model into
// flying pieces, and the guarded kill of ledges and hazards.

#include <cstdint>

struct CharacterInstance;

// The two character types a level with revival (second level flag bit 1)
// brings back after their death; -1 none.
extern int16_t gRevivableCharacterIds[2];
// The game-wide player-death counters (both count every player death).
extern int32_t gPlayerDeathCount[2];
// One-shot switches read and cleared by every death.
extern int32_t gSkipDeathEffects;
extern int32_t gResetCameraOnDeath;
// The fight timer a player's death with a target keeps alive.
extern float gFightTimer;

// Always 1.
int32_t Character_Killed(CharacterInstance* character, int32_t kind, CharacterInstance* attacker, int32_t pieces,
                         int32_t piecesFlag, float launch, int32_t retainItems);
// 0 when refused (dying already, or protected without force).
int32_t Character_KillUnlessProtected(CharacterInstance* character, int32_t kind, CharacterInstance* attacker,
                                      int32_t force, int32_t pieces, int32_t piecesFlag, float launch);
void Character_BreakIntoPieces(CharacterInstance* character, int32_t onlyLayer, int32_t skipLayer, int32_t partFlag,
                               float launch, int32_t pushVelocity, const uint16_t* pushYaw, float pushSpeed);
