#pragma once

// Permanent resources of the game core: the texture-animation list, the rope
// texture's path and the two spinning target markers.

#include <cstdint>

#include "ry2api/ry3d/ryscene.h"

struct RyGScene;
struct RyParser;

constexpr int32_t kTexAnimsMax = 65;
constexpr int32_t kTexAnimPathBytes = 64;

// Collects folder + "\" + word for every word of every line, at most 65; a
// path that does not fit its 64-byte entry is skipped, not cut. The count.
int32_t TexAnims_CollectPaths(RyParser* parser, const char* folder, char (*paths)[kTexAnimPathBytes]);
// Reads folder + "\" + list and loads every script it names into the region
// at the game's frame rate; the number loaded.
int32_t TexAnims_LoadList(const char* folder, const char* list, uint8_t** cursor, uint8_t* end);

// "stuff\" + name in out (64 bytes); false when it does not fit or there is no name.
bool Rope_TexturePath(const char* name, char* out, int32_t size);

// The rope material (textured) and the two plain materials; null until made.
struct RYMTL;
extern RYMTL* gRopeMaterial;
extern RYMTL* gPlainMaterialA;
extern RYMTL* gPlainMaterialB;
extern RYMTL* gSkyAdditiveMaterial;
// Loads "stuff\" + name and makes the textured rope material over it; the
// material stays null without a name, the texture or a free record.
void Rope_InitMaterial(const char* name, uint8_t** cursor, uint8_t* const* end);
void Game_InitPlainMaterials();
// The blend material over "stuff\" + name for an effect display, or null
// (a null name leaves the cursor as it is).
void EffectTexture_LoadMaterial(const char* name, RYMTL** out, uint8_t** cursor, int32_t ignored);
// The plain white (alpha 0.999) material of the sky effects, handed to the
// renderer with its factors.
void SkyEffects_InitAdditiveMaterial();

struct TargetMarker {
    RyHSpecial special = {};
    float secondsPerTurn = 0.0f; // 0: no spin
    uint16_t spin = 0;
};
struct TargetMarkers {
    TargetMarker markers[2];
    float pulsePeriod = 0.5f;
    float pulseTimer = 0.0f;
};
extern TargetMarkers gTargetMarkers;

// Each marker with a period advances by one turn per period; the pulse timer
// wraps at its period.
void TargetMarkers_Update();
// Finds each named special in the things scene, keeps its period and starts
// its spin at a random angle; a null name clears that marker. The pulse
// period is taken when positive; the pulse timer restarts.
void TargetMarkers_Setup(const char* first, float firstPeriod, const char* second, float secondPeriod,
                         float pulsePeriod);

// The shared things scene, loaded from "stuff\things.gsc" into the permanent
// buffer and handed to the framework (null when it did not load).
extern RyGScene* gThingsScene;
void Things_LoadScene();
// The permanent load's animated-texture step: the engine pools are reset, the
// animated textures of "stuff\ats\ats.txt" load when that file is there, and
// the target markers are set up.
void TexAnims_LoadPerm();

// The game-wide layer mask, handed to the engine every frame.
extern uint32_t gGameLayerMask;
void Game_ApplyLayerMask();
