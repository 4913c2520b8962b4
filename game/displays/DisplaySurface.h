#pragma once

// The displays' shared caches: 16 textures loaded per world and released
// with it, 32 materials for the whole run (each slot serving two worlds),
// and the displays' own copy of the game's quick font.

#include <cstdint>

struct RYMTL;
struct RyQFnt;
struct WorldInfo;
struct DisplayPoint;

constexpr int32_t kDisplayTextureSlots = 16;
constexpr int32_t kDisplayMaterialSlots = 32;
constexpr int32_t kDisplayWrapLimit = 223;
extern const char* const kDisplayInterlacePattern; // "stuff/interactivedisplay/common/interlacepattern"

struct DisplayTextureEntry {
    WorldInfo* world;
    int32_t id;
    const char* name; // the caller's string
};
struct DisplayMaterialCache {
    RYMTL* materials[kDisplayMaterialSlots];
    uint32_t textureHashes[kDisplayMaterialSlots][2]; // first user, second user
    uint32_t worldHashes[kDisplayMaterialSlots][2];
};
extern DisplayTextureEntry* gDisplayTextures[kDisplayTextureSlots];
extern DisplayMaterialCache* gDisplayMaterials;
extern RyQFnt* gDisplayFont;

// Empties the texture slots and the material cache and opens the cache
// (before, every material request yields null). The cache is a fixed table
// rather than a block of the permanent region, so it cannot outlive its memory.
void DisplayCaches_Init();
// Forgets the caches and the font copy without releasing them (tests).
void DisplayCaches_Reset();

// 32-bit FNV-1a of the bytes of the name.
uint32_t Display_HashName(const char* name);
// The cached material of the kind for the (texture, world) pair, made when
// new; null when the cache is full or absent.
RYMTL* Display_GetCachedMaterial(const char* textureName, const char* worldName, uint8_t kind);
bool Display_IsCachedMaterial(const RYMTL* material);
// The texture loaded for the world (once), or 0.
int32_t Display_GetCachedTexture(const char* name, WorldInfo* world);
void Display_ReleaseWorldTextures(WorldInfo* world);
// Makes the font copy when there is none yet and the game's font exists.
void Display_EnsureFont();

// The segment from a to b ({u, v, w} each) against the unit square: 1 when
// wholly outside one edge, 2 when the outside end moved onto the first edge
// crossed (y = 0, y = 1, x = 0, x = 1 in that order), else 0.
int32_t Display_ClipSegment(float a[3], float b[3]);
// Clips an unrotated quad to the unit square, its texture coordinates in
// proportion; false when it lies wholly outside.
bool Display_ClipQuad(DisplayPoint* min, DisplayPoint* max);
// The length of the first line of text wrapped at width (at most 223).
int32_t Display_WrapLine(const char* text, int32_t remaining, int32_t width);
