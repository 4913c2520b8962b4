#pragma once

// Lights: RyLight as scene files store it and RyDynamicLight, the light that
// game and editor code place at run time, with its per-view shadow state.

#include "ry2api/ry3d/rydlist_gen.h"

#include <cstdint>
#include <new>

struct RyMemArena;

// The light's name bytes on an arena.
struct RyLightName {
    RyMemArena* arena;
    uint8_t* data;
    uint32_t count;
    uint32_t capacity;
};

// One shadow cascade of a light in one view: its two caster lists (untextured
// and textured materials).
struct RyLightRenderRecord;
class RyDynamicLight;
struct RyShadowRenderSet;
struct RyShadowCascade {
    RYDLIST casters[2];

    // The shadow geometry of the cascade (render core).
    RyDynamicLight* light;
    int32_t index;                 // 0..3 select the atlas strip
    float lightView[16];           // world to light space
    float projection[16];          // light space to shadow clip space
    float viewProjection[16];      // rebuilt by the fit
    float borderTexels;            // texels kept free at each side of the 1024-texel map
    float sliceCorners[8][4];      // world corners of the camera-frustum slice
    float casterMin[4];            // caster box, grown by the cascade assignment
    float casterMax[4];
    RyLightRenderRecord* lastRecord; // set by the fit; then the map bounds are valid
    float savedViewProjection[16];
    float textureMatrix[16];       // camera view space to shadow atlas coordinates
    float mapBounds[4];            // min x, min y, max x, max y in shadow clip space
    int32_t boundsValid;           // post-projection bounds computed (cleared per frame)
    float postMin[4];
    float postMax[4];
    // Bounding planes (a, b, c, d): the outer planes, then the inner ones.
    const float (*planes)[4];
    int32_t outerPlaneCount;
    int32_t innerPlaneCount;
};

// The engine's cascade count (the editor's split distances); 5 at start.
extern int32_t ryLightCascadeCount;
// The default shadow sub-kind given by the cascade normalisation.
extern int32_t ryLightDefaultSubKind;
// The light a freshly made RyDynamicLight points its buffer at when empty.
extern uint8_t ryLightEmptyBuffer[1];

class RyLight {
public:
    RyLight();
    virtual ~RyLight();

    RyLightName name;
    uint8_t enabled;
    uint32_t wordA;
    int32_t wordB;                 // importance
    int32_t type;                  // 0 directional, 1 point, 2 spot
    int32_t shadowMode;            // 0 light, 1 light and shadows, 2 shadows only, 3 simplified
    uint32_t words2[2];
    float position[3];
    float direction[3];
    float up[3];                   // up vector of the spot light's shadow frustum
    uint32_t word1;
    float floatC;
    float colour[3];
    float ambientIntensity;
    float diffuseIntensity;
    float specularIntensity;
    int32_t wordE;
    float attenuationStart;
    float range;                   // attenuation end
    float nearDistance;            // spot reference distance
    float coneAngle;               // degrees
    float innerConeAngle;          // degrees
    float aspect;
    uint32_t floatsH[4];
    int32_t wordI;
    int32_t viewClass;
    int32_t shadowKind;
    int32_t orientationMode;       // shadow sub-kind
    float splitSizes[5];           // shadow ranges
    uint8_t scaleSplits;           // dynamic cascades
    float scaleNear, scaleFar, scaleMax;
    float distanceJ;               // shadow fade start
    float shadowDistance;          // shadow fade end
    float depthBias;
    float shadowStrength;
    uint8_t softShadows;
    float blockerRadius;
    float spreadRatio;
    int32_t sampleCount;
    uint8_t noise;
    float noiseScale;
    float noiseIntensity;
    float marginSize;              // shadow-map overlap
};

class RyDynamicLight : public RyLight {
public:
    RyDynamicLight();
    // Copies the light as the light copy does: no override, no buffer, no cascades.
    explicit RyDynamicLight(const RyDynamicLight& source);
    RyDynamicLight& operator=(const RyDynamicLight&) = delete;
    ~RyDynamicLight() override;

    virtual void SetLightData(void* data);
    virtual void* GetLightData();
    // The light's name: the override, else its own name bytes, else null.
    void SetName(const char* text) { SetLightData(const_cast<char*>(text)); }
    const char* GetName() { return static_cast<const char*>(GetLightData()); }

    void* lightDataOverride;
    uint8_t createdFromScene;
    uint8_t flagB;                 // keeps a global dynamic light out of the automatic listing
    uint8_t specialsShadows;
    uint8_t terrainShadows;
    uint32_t words3[3];
    float vector[4];
    uint32_t word;
    float cameraView[3][16];
    float cameraProjection[3][16];
    float lightView[16];
    float lightProjection[16];
    uint32_t words2b[2];
    float absLightView[16];
    uint32_t viewContext;
    float depthPlanes[3][4];
    float focusPoints[3][4];
    float viewValues[12];
    float workingSplits[5];        // split distances
    int32_t tileRanges[3][8];      // per-view grid bounds
    RyShadowCascade* cascades[3];  // per view
    int32_t cascadeListCounts[3];
    int32_t cascadeCounts[3];
    uint32_t listed[3];
    // Per view: the shadow passes of this frame (frame arena; null until the
    // first pass is needed) and how many are in use.
    RyShadowRenderSet** renderSetTables[3] = {};
    uint32_t renderSetCounts[3] = {};
};

// The copy of a light, by the rules of RyDynamicLight's copy constructor.
inline void RyDynamicLightCopy(RyDynamicLight* destination, const RyDynamicLight& source)
{
    new (destination) RyDynamicLight(source);
}
void RyLightSetEditorDefaults(RyDynamicLight* light);
// near: the camera near distance of the frame state.
void RyLightNormaliseCascades(RyDynamicLight* light, float nearDistance);
