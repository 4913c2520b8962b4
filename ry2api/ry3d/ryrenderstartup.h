#pragma once

// The render side of the engine start-up and of the frame end.

#include "ry2api/ry3d/rydeferredrelease.h"
#include "ry2api/ry3d/ryrendertables.h"

#include <cstdint>

// RyVertexFormatsInit, RyFrameBuffersCreate and RyRenderStateReset are
// declared with the render tables.
// The material display set-up for count material records.
void RyMtlDisplayInit(int32_t count);
// The material pool of count records.
void RyMtlPoolInit(int32_t count);
// The fixed material groups of the start-up.
struct RyFixedMaterials {
    struct RYMTL* groupA[2];
    struct RYMTL* groupB[4]; // the occluder materials
    struct RYMTL* groupC[5];
    uint8_t groupCFlags[4];
    struct RYMTL* groupD[2];
    uint8_t groupDFlags[2];
    struct RYMTL* defaultMaterial; // over the default texture
    struct RYMTL* builtIn[3];      // made late in the start-up when missing
};
extern RyFixedMaterials ryFixedMaterials;
// Render defaults and built-in materials, in the start-up's four groups.
void RyMtlSetupD();
void RyMtlSetupA();
// Gives an occluder set n cleared records and indices; the first call also
// makes the four occluder materials.
void RyMtlSetupB(struct RyOccluderSet* set, int32_t n);
void RyMtlSetupC();
// The built-in shader programs, the four vertex declarations and the
// built-in textures, under the render lock.
constexpr int RY_BUILTIN_PROGRAMS = 40;
struct RyBuiltInResources {
    int32_t programs[RY_BUILTIN_PROGRAMS];
    int32_t programCount;
    void* declarations[4];     // Direct3D vertex declarations
    int32_t textures[3];       // 32 x 32, 128 x 128, 256 x 256; -1 when not loaded
    int32_t renderQuality;     // 1 to 3 select the six quality programs
};
extern RyBuiltInResources ryBuiltInResources;
void RyShaderProgramsCreate();

// The flat-colour primitive resources: two programs, a position-only vertex
// declaration, a dynamic vertex buffer and its CPU copy.
constexpr uint32_t RY_FLAT_PRIM_BYTES = 240000;
struct RyFlatPrimResources {
    int32_t screenProgram;
    int32_t worldProgram;
    void* declaration;
    void* vertexBuffer;
    uint8_t* copy;
    uint8_t* arrays[2];        // 8,000 bytes each
    uint8_t softwareVertexProcessing; // set by the device creation
};
extern RyFlatPrimResources ryFlatPrim;
void RyFlatPrimInit();
// A heap render set of entries records with the default template; the set,
// or null when it could not be made or registered.
void* RyRenderSetCreate(int32_t entries);
// The dynamic-material cache: materials made on demand for a key of five
// values (k0 the main texture id, k1 to k4 attribute fields).
struct RyDynMtlEntry {
    int16_t layer;            // 32767 when unset
    uint8_t blend;
    int32_t kind;
    uint32_t inUse;
    int32_t key[5];
    uint8_t valid;
    struct RYMTL* material;
    int32_t spare;            // -1
    uint32_t ready;
};
constexpr int RY_DYNMTL_ENTRIES = 64;
struct RyDynMtlCache {
    uint8_t taken[RY_DYNMTL_ENTRIES / 8];
    int32_t count;
    RyDynMtlEntry entries[RY_DYNMTL_ENTRIES];
};
extern RyDynMtlCache ryDynMtlCache;
// Takes the first free entry of the engine's cache and makes its material
// (kinds 0 and 1 only); the entry, or null when the cache is full.
void* RyDynMtlCreate(const int32_t key[5], int32_t kind, int32_t layer, int32_t blend);
// The built-in materials not made yet and the off-screen render target.
void RyStartupMaterialsCreate();
// The material the views' mask polygons are drawn with (made once).
void RyMaskMaterialCreate();

// The off-screen render target: its configured size (1024 x 512 by default),
// the texture made for it and the two materials that draw it.
struct RyRenderTargetState {
    uint32_t configuredWidth = 1024;
    uint32_t configuredHeight = 512;
    int32_t textureId = -1;
    struct RyTexture* texture = nullptr;
    struct RYMTL* materials[2] = {};
};
extern RyRenderTargetState ryRenderTarget;
// The target's size for a screen: the configured size, or, when that is wider
// or taller than the screen, the largest powers of two within the screen.
void RyRenderTargetSize(uint32_t configuredWidth, uint32_t configuredHeight, int32_t screenWidth,
                        int32_t screenHeight, uint32_t* width, uint32_t* height);
// (Re)creates the target texture for the current screen size.
void RyRenderTargetCreate();
// The frame end's texture-resize requests and deferred releases are declared
// with the deferred release.
// Clears the render views' per-frame requests.
void RyRenderViewRequestsClear();
// The render core's frame services the frame end calls.
void RySpecialVertexUpdate();
void RyDrawOverlays();
// The built-in font read from the embedded image into the engine arena.
struct RyQFnt;
RyQFnt* RyBuiltInFontLoad();
// The default texture from the built-in image ("DDS |"); its id, -1 on failure.
int32_t RyDefaultTextureLoad();
// The default material over the default texture.
void RyDefaultMaterialCreate(int32_t texture);
