#pragma once

// Material colour-write and stencil states, the lightmap binding and the
// shadow-map binding of a light.

#include "Pellum/IUnknown.h"

#include <cstdint>

struct RYMTL;
struct RyArchive;
struct RyTexture;
struct RyLightRenderRecord;

// Set while the pass draws depth only.
extern uint8_t ryDepthOnlyPass;
// Deferred rendering on (the settings' UseHires).
bool RyDeferredEnabled();

HRESULT RyMtlApplyStates(const RYMTL* material);

// A lightmap record: ten 32-bit words ("LMDT" chunk records).
struct RyLightmapRecord {
    int32_t type;      // 5 one map, 6 three directional maps
    int32_t value;     // copied to ryLightmapValue, clamped to >= 0
    int32_t threeIds[3];
    int32_t oneId;
    float offset[4];   // scale and bias of the lightmap coordinates
};
// The defaults a scene reader gives a new record before reading it.
void RyLightmapRecordDefaults(RyLightmapRecord* record);
// Reads the ten words big-endian; a short read leaves the record's defaults
// for the words not read. Returns false on a short read.
bool RyLightmapRecordRead(RyLightmapRecord* record, RyArchive* archive);

extern RyLightmapRecord* ryCurrentLightmap;
extern const RyLightmapRecord* ryLastBoundLightmap;
extern uint8_t ryLightmapSuppress[2];
extern int32_t ryLightmapValue;
void RyLightmapBind();

enum : uint32_t { SEMANTIC_LIGHTMAP_OFFSET = 96 };

// The frame's shadow textures.
struct RyShadowTextureSet {
    RyTexture* mainMap;
    RyTexture* alternativeA;
    RyTexture* alternativeB;
    RyTexture* kind3Map;
    RyTexture* unshadowedPrimary;
    RyTexture* unshadowedSecondary;
};
void RyShadowMapBind(const RyShadowTextureSet* set, const RyLightRenderRecord* light, bool secondary);

// The frame's shadow texture set, and the light whose shadow the forward-lit
// materials receive in the primary slot (null: none, they draw unshadowed).
extern RyShadowTextureSet ryShadowTextures;
extern const RyLightRenderRecord* ryForwardShadowLight;
// For a material whose shaders read the shadow map: binds the forward light's
// map and cascade block (RyShadowMapBind, primary slot) and sends
// lightRotationMtx, the world-to-first-cascade projection (the view's camera
// matrix times the block's eye-space matrix). Done once per light until
// RyForwardShadowForget, since the binding runs the light's shadow passes.
void RyForwardShadowBind();
// The stages or registers of the binding were given to something else.
void RyForwardShadowForget();
