#pragma once

// Break-up pieces: a character broken apart scatters its rigid pieces as
// flying parts that land, blink before they vanish, answer the pickups' pull
// and clatter; and the searches over live parts that spells and bolts use.

#include "game/levels/GamePart.h"

#include <cstdint>

struct CharacterInstance;
struct PartDesc;
struct RyHSpecial;
struct RyModel;

// One piece of a character's model: its world matrix, its mesh, and whether it
// is the piece of the layer that carries the head attachment; then the head's
// model and world matrix, which the piece keeps relative to itself.
struct CharacterPiece {
    float matrix[16] = {};
    const RyHSpecial* special = nullptr;
    bool head = false;
    const void* headModel = nullptr;
    float headMatrix[16] = {};
};

// A piece's attached head: its model, rotation (x, y, z, w) and scale relative to the piece.
struct PieceHead {
    const void* model = nullptr;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

struct PieceServices {
    // The game's piece mode word.
    int32_t pieceMode = 0;
    // The character's grabbed part while the grab switch is on.
    EffectPart* (*grabbed)(const CharacterInstance* c) = nullptr;
    // The game's shared light set (three colours, three directions, ambient), used instead of
    // the character's own while extras flag bit 0 is on; null: the character's own.
    const float (*sharedLightSet)[3] = nullptr;
};
extern PieceServices gPieceServices;

// The pickups' pull on loose pieces, the clatter guard, the scatter settings.
extern float gPiecePull[3];
extern float gClatterGuard;
extern float gScatterSpeed;
extern float gScatterLift;

constexpr int32_t kSoundClatter = 82;
constexpr float kPieceLandedLife = 5.0f;
// Part flags of the pieces: bright ones tumble and are kept while seen;
// ordinary ones tumble. Both predict their hits, so they land on the floor
// and take their landed life; with the part module's no-collision bit
// (0x400) an ordinary piece would sink through the floor and never land.
constexpr uint32_t kPieceFlagsBright = 0x90u;
constexpr uint32_t kPieceFlagsOrdinary = 0x80u;

// The parts made; at most max pieces.
int32_t Character_SpawnPieces(CharacterInstance* character, int32_t onlyLayer, int32_t skippedLayer, int32_t bright,
                              float upSpeed, int32_t useStoredVelocity, const uint16_t* heading, float headingSpeed,
                              uint8_t tag);
void Piece_OnLand(EffectPart* part);
int32_t Piece_Draw(EffectPart* part);
// The attached head's model at the part's matrix, turned and scaled as the head; its bind
// pose, every layer. 0 when nothing was drawn.
int32_t Piece_DrawHead(const EffectPart* part, const PieceHead& head);
void Piece_Update(EffectPart* part);
void Part_HitCharactersOn(EffectPart* part);
void Part_HitCharactersOff(EffectPart* part);
EffectPart* Parts_FindBySpecial(const RyHSpecial* special);
EffectPart* Parts_FindInCone(CharacterInstance* character, const float position[3], const float aim[3],
                             float squareRadius, float range, int32_t useAim, int32_t boltType);
void Scatter_Velocity(float out[3], const float* direction, float speed);
// The pull counter a piece keeps.
float Piece_PullCount(const EffectPart* part);
// The piece's attached head; false for a piece without one.
bool Piece_Head(const EffectPart* part, PieceHead* out);
// The model layers a break-up spawns: the character's visible layers, or exactly the only
// layer; never the skipped one.
uint32_t Character_PieceLayers(const CharacterInstance* c, int32_t onlyLayer, int32_t skippedLayer);
// The pieces of a jointed model's layers (bit n for layer n, layers past the model's count
// ignored): every rigid mesh at its joint's bind matrix times world, then the skinned
// meshes at world; at most max.
int32_t CharModel_LayerPieces(const RyModel* model, uint32_t layers, const float* world, CharacterPiece* out,
                              int32_t max);
// The game's pieces of a character: its loaded model's layer meshes at its world matrix,
// the first piece of the layer its model attachment is on carrying that attachment as the head.
int32_t Character_ModelPieces(CharacterInstance* c, uint32_t layers, CharacterPiece* out, int32_t max);
// The 7 light rows (three colours, three directions, ambient) a piece is drawn with.
void Character_PieceLights(const CharacterInstance* c, float out[7][3]);
