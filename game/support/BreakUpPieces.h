#pragma once

// Break-up pieces: a character broken apart scatters its rigid pieces as
// flying parts that land, blink before they vanish, answer the pickups' pull
// and clatter; and the searches over live parts that spells and bolts use.

#include "game/support/GamePart.h"

#include <cstdint>

struct CharacterInstance;
struct PartDesc;
struct RyHSpecial;

// One piece of a character's model: its world matrix, its mesh, and whether it
// carries the head attachment (with the head's rotation and scale relative to it).
struct CharacterPiece {
    float matrix[16] = {};
    const RyHSpecial* special = nullptr;
    bool head = false;
};

struct PieceServices {
    // The pieces of the character's visible layers (only layer, skipped layer: -1 none).
    int32_t (*pieces)(CharacterInstance* c, int32_t onlyLayer, int32_t skippedLayer, CharacterPiece* out,
                      int32_t max) = nullptr;
    // The part module (null: Part_Create).
    EffectPart* (*createPart)(const PartDesc* desc) = nullptr;
    void (*killPart)(EffectPart* part, int32_t reason) = nullptr; // null: Part_Kill
    // The character's type flag 0x2000 and the game's piece mode word.
    bool (*typeFlag2000)(const CharacterInstance* c) = nullptr;
    int32_t pieceMode = 0;
    // The attached head model's draw; the part-versus-character hit routine; game sound 82.
    void (*drawAttached)(EffectPart* part) = nullptr;
    void (*hitCharacters)(EffectPart* part, int32_t flag) = nullptr;
    void (*playSound)(int32_t sound, const float at[3], float volume) = nullptr;
    // The character's grabbed part while the grab switch is on.
    EffectPart* (*grabbed)(const CharacterInstance* c) = nullptr;
};
extern PieceServices gPieceServices;

// The pickups' pull on loose pieces, the clatter guard, the scatter settings.
extern float gPiecePull[3];
extern float gClatterGuard;
extern float gScatterSpeed;
extern float gScatterLift;

constexpr int32_t kSoundClatter = 82;
constexpr float kPieceLandedLife = 5.0f;

// The parts made; at most max pieces.
int32_t Character_SpawnPieces(CharacterInstance* character, int32_t onlyLayer, int32_t skippedLayer, int32_t bright,
                              float upSpeed, int32_t useStoredVelocity, const uint16_t* heading, float headingSpeed,
                              uint8_t tag);
void Piece_OnLand(EffectPart* part);
int32_t Piece_Draw(EffectPart* part);
void Piece_Update(EffectPart* part);
void Part_HitCharactersOn(EffectPart* part);
void Part_HitCharactersOff(EffectPart* part);
EffectPart* Parts_FindBySpecial(const RyHSpecial* special);
EffectPart* Parts_FindInCone(CharacterInstance* character, const float position[3], const float aim[3],
                             float squareRadius, float range, int32_t useAim, int32_t boltType);
void Scatter_Velocity(float out[3], const float* direction, float speed);
// The pull counter a piece keeps.
float Piece_PullCount(const EffectPart* part);
